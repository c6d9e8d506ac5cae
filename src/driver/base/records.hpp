// The shared records: the system's elements (set once from the element
// table) and the current phase (set by each phase header). The parameter
// renderer only reads them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/base/text.hpp"

namespace vellum {

inline constexpr int kMaxElements = 3;

struct Quire1 {
  std::string phtex = std::string(24, ' '); // LaTeX form of the current phase
  std::array<std::string, kMaxElements> refph{std::string(24, ' '), std::string(24, ' '), std::string(24, ' ')};
  std::array<std::string, kMaxElements> reftex{std::string(24, ' '), std::string(24, ' '), std::string(24, ' ')};
  std::array<std::string, kMaxElements> elnam{std::string(2, ' '), std::string(2, ' '), std::string(2, ' ')};
  std::array<std::string, kMaxElements> eltex{std::string(2, ' '), std::string(2, ' '), std::string(2, ' ')};
};

struct Quire2 {
  std::int32_t lphtex = 0;
  std::int32_t nel = 0;
  std::int32_t nsub = 0;
  std::array<std::int32_t, kMaxElements> lreftex{};
  std::array<std::int32_t, kMaxElements> leltex{};
};

// The first element 0..nel-1 whose symbol, as a 2-column field, equals
// `symbol`; -1 when there is none.
inline int findelement(const Quire1& q1, const Quire2& q2, std::string_view symbol) {
  for (int i = 0; i < q2.nel && i < kMaxElements; ++i)
    if (fieldeq(q1.elnam[static_cast<std::size_t>(i)], symbol))
      return i;
  return -1;
}

} // namespace vellum
