// The shared records: the system's elements (set once from the element
// table) and the current phase (set by each phase header). The parameter
// renderer only reads them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vellum {

struct Quire1 {
  std::string phtex = std::string(24, ' '); // LaTeX form of the current phase
  std::array<std::string, 3> refph{std::string(24, ' '), std::string(24, ' '), std::string(24, ' ')};
  std::array<std::string, 3> reftex{std::string(24, ' '), std::string(24, ' '), std::string(24, ' ')};
  std::array<std::string, 3> elnam{std::string(2, ' '), std::string(2, ' '), std::string(2, ' ')};
  std::array<std::string, 3> eltex{std::string(2, ' '), std::string(2, ' '), std::string(2, ' ')};
};

struct Quire2 {
  std::int32_t lphtex = 0;
  std::int32_t nel = 0;
  std::int32_t nsub = 0;
  std::array<std::int32_t, 3> lreftex{};
  std::array<std::int32_t, 3> leltex{};
};

} // namespace vellum
