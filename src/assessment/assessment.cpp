/*
 * Turns a limit's word into its value, sorts parameter kinds by exact, case-sensitive match, looks
 * species up and empties a phase for reuse.
 */
#include "assessment/assessment.hpp"

#include <charconv>
#include <string>

namespace vellum::assessment {

Limit Limit::of(std::string_view word) {
  std::string withe;
  std::string_view s = word;
  if (s.find_first_of("Dd") != std::string_view::npos) {
    withe.assign(word);
    for (char& c : withe)
      if (c == 'D' || c == 'd')
        c = 'E';
    s = withe;
  }
  // The limit views the caller's word, not withe, which dies on return: "6.0D3" stays as written
  // while its value is read from "6.0E3".
  Limit out{word};
  double x = 0;
  const auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), x);
  // A number followed by anything else, as in "6000K", leaves the value NaN.
  if (err == std::errc() && end == s.data() + s.size())
    out.value = x;
  return out;
}

// The pointer is into the species vector, so adding a species may invalidate it.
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
