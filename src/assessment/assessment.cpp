#include "assessment/assessment.hpp"

namespace vellum::assessment {

const Species* Assessment::findspecies(std::string_view name) const {
  for (const Species& s : species)
    if (s.name == name)
      return &s;
  return nullptr;
}

} // namespace vellum::assessment
