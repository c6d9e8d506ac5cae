// The shared records: the system's elements (set once from the element
// table) and the current phase (set by each phase header). The parameter
// renderer only reads them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/base/text.hpp"

namespace vellum {

// Element i (0 to nel-1) is the i-th element row of the listing's element
// table; a system has any number of them.
struct Quire1 {
  std::string phtex = std::string(24, ' '); // LaTeX form of the current phase
  std::vector<std::string> refph;           // reference phase as listed (24 columns)
  std::vector<std::string> reftex;          // its LaTeX form
  std::vector<std::string> elnam;           // symbol as listed (2 columns)
  std::vector<std::string> eltex;           // symbol as typeset: second letter small
};

struct Quire2 {
  std::int32_t lphtex = 0;
  std::int32_t nel = 0;
  std::int32_t nsub = 0;
  std::vector<std::int32_t> lreftex;
  std::vector<std::int32_t> leltex;
};

// The first element whose symbol, as a 2-column field, equals `symbol`; -1
// when there is none.
inline int findelement(const Quire1& q1, const Quire2& q2, std::string_view symbol) {
  const auto n = std::min(static_cast<std::size_t>(q2.nel), q1.elnam.size());
  for (std::size_t i = 0; i < n; ++i)
    if (fieldeq(q1.elnam[i], symbol))
      return static_cast<int>(i);
  return -1;
}

} // namespace vellum
