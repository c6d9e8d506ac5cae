#include "assessment/assessment.hpp"

namespace vellum::assessment {

const Species* Assessment::findspecies(std::string_view name) const {
  for (const Species& s : species)
    if (s.name == name)
      return &s;
  return nullptr;
}

void Phase::clear() {
  name = {};
  line = 0;
  sites.clear();
  constituents.clear();
  ionic = magnetic = false;
  aff = structure = dispart = {};
  parameters.clear();
  ranges.clear();
}

} // namespace vellum::assessment
