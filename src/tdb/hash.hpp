// The hashing of the database wing's tables: one mixer for every hash,
// texts hashed alike whatever holds them, short texts compared as numbers;
// and Recent, the few entries found last, which the tables keep too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "driver/base/recent.hpp"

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

} // namespace vellum::tdb
