// The hashing and the small caches of the database wing's tables: one
// mixer for every hash, texts hashed alike whatever holds them, short
// texts compared as numbers, and a cache of the few entries found last.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vellum::tdb {

// 2^64 over the golden ratio: multiplying by it spreads the bits of a word.
inline constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ULL;

// One more word mixed into a hash.
inline std::uint64_t mix(std::uint64_t h, std::uint64_t w) {
  h = (h ^ w) * kGolden;
  return h ^ (h >> 29);
}

// A short text as a number: its size and its first eight characters, which
// tell two texts of up to eight characters apart without comparing them.
struct ShortKey {
  std::uint64_t word = 0;
  std::size_t size = 0;

  static ShortKey of(std::string_view s) {
    ShortKey k{0, s.size()};
    for (std::size_t i = 0; i < s.size() && i < 8; ++i)
      k.word = k.word << 8 | static_cast<unsigned char>(s[i]);
    return k;
  }
  // Whether `s`, whose key this is, is `t`, whose key is `other`.
  bool same(const ShortKey& other, std::string_view s, std::string_view t) const {
    return size == other.size && word == other.word && (size <= 8 || s == t);
  }
};

// Hashes a text of any kind alike, so that a table keyed by strings can be
// searched with a view. The texts are short (names, numbers, constituent
// arrays): eight bytes are mixed at a time.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const {
    std::uint64_t h = s.size() * kGolden;
    std::size_t i = 0;
    const auto mix = [&](std::uint64_t w) { h = tdb::mix(h, w); };
    for (; i + 8 <= s.size(); i += 8) {
      std::uint64_t w;
      std::memcpy(&w, s.data() + i, sizeof w);
      mix(w);
    }
    if (i < s.size()) {
      std::uint64_t w = 0;
      for (std::size_t j = i; j < s.size(); ++j)
        w = w << 8 | static_cast<unsigned char>(s[j]);
      mix(w);
    }
    return static_cast<std::size_t>(h);
  }
};

// The few entries found last, the last one first: a database repeats a
// few words, names and limits again and again, which are then found
// without a search of their table. `Same(entry)` tells the entry sought.
template <class Entry, std::size_t N> class Recent {
public:
  // The entry `same` picks, moved to the front; null when none does.
  template <class Same> Entry* find(Same&& same) {
    if (size_ > 0 && same(kept_[0]))
      return &kept_[0];
    for (std::size_t j = 1; j < size_; ++j)
      if (same(kept_[j])) {
        const Entry found = kept_[j];
        for (; j > 0; --j)
          kept_[j] = kept_[j - 1];
        kept_[0] = found;
        return &kept_[0];
      }
    return nullptr;
  }
  // Puts `e` in front; the oldest goes when all are taken.
  Entry& put(const Entry& e) {
    if (size_ < N)
      ++size_;
    for (std::size_t j = size_ - 1; j > 0; --j)
      kept_[j] = kept_[j - 1];
    kept_[0] = e;
    return kept_[0];
  }

private:
  std::array<Entry, N> kept_{};
  std::size_t size_ = 0;
};

} // namespace vellum::tdb
