// The hash of texts the tables share: a mixer for every hash, and texts
// hashed alike whatever holds them, so that a table keyed by strings is
// searched with a view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vellum {

// 2^64 over the golden ratio: multiplying by it spreads the bits of a word.
inline constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ULL;

// One more word mixed into a hash.
inline std::uint64_t mix(std::uint64_t h, std::uint64_t w) {
  h = (h ^ w) * kGolden;
  return h ^ (h >> 29);
}

// Hashes a text of any kind alike, so that a table keyed by strings can be
// searched with a view. The texts are short (names, numbers, constituent
// arrays): eight bytes are mixed at a time.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const {
    std::uint64_t h = s.size() * kGolden;
    std::size_t i = 0;
    const auto mixin = [&](std::uint64_t w) { h = mix(h, w); };
    for (; i + 8 <= s.size(); i += 8) {
      std::uint64_t w;
      std::memcpy(&w, s.data() + i, sizeof w);
      mixin(w);
    }
    if (i < s.size()) {
      std::uint64_t w = 0;
      for (std::size_t j = i; j < s.size(); ++j)
        w = w << 8 | static_cast<unsigned char>(s[j]);
      mixin(w);
    }
    return static_cast<std::size_t>(h);
  }
};

} // namespace vellum
