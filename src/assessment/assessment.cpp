#include "assessment/assessment.hpp"

namespace vellum::assessment {

const Species* Assessment::findspecies(std::string_view name) const {
  for (const Species& s : species)
    if (s.name == name)
      return &s;
  return nullptr;
}

Family family(std::string_view id) {
  if (id == "G" || id == "L" || id == "GD")
    return Family::Gibbs;
  if (id == "TC" || id == "BMAGN" || id == "BM" || id == "NT")
    return Family::Magnetic;
  return Family::Other;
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
  refterms.clear();
}

} // namespace vellum::assessment
