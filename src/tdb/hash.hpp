// The hashing of the database wing's tables: the one text hash, short
// texts compared as numbers; and Recent, the few entries found last, which
// the tables keep too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/recent.hpp"
#include "base/texthash.hpp"

namespace vellum::tdb {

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

} // namespace vellum::tdb
