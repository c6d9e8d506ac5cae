/*
 * Checks how a phase name becomes a LaTeX form: builtinform alone first, then PhaseForms, which
 * asks the phnames.lis table before the built-in forms and falls back to the escaped name in
 * upright type.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "harness.hpp"
#include "journal/phaseforms.hpp"

namespace vellum::journal {
namespace {

TEST(PhaseForms, BuiltInNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"LIQUID", "\\mathrm{Liquid}"},
      {"FCC_A1", "\\mathrm{fcc}"},
      {"BCC_A2", "\\mathrm{bcc}"},
      {"HCP_A3", "\\mathrm{hcp}"},
      {"SIGMA", "\\sigma"},
      {"FCC_A1#2", "\\mathrm{fcc}\\#2"},
      {"AL13FE4", "\\mathrm{Al_{13}Fe_{4}}"},
      {"CBCC_A12", "\\alpha\\text{-}\\mathrm{Mn}"},
      {"LAVES_C14", "\\mathrm{C14}"},
      {"FCC_L12", ""},
      {"liquid", ""},
  };
  // An empty form means no built-in exists: names match whole and by case, so "liquid" gets
  // nothing.
  for (const auto& [name, form] : cases)
    EXPECT_EQ(builtinform(name), form) << name;
}

TEST(PhaseForms, TableFirstThenBuiltInThenUprightReportedOnce) {
  test::TempDir dir;
  std::ofstream(dir.path() / "phnames.lis") << "FCC_A1                  \\gamma\n";
  std::ostringstream term;
  PhaseNames table(dir.path() / "phnames.lis", true, term);
  PhaseForms forms(table);
  EXPECT_EQ(forms.of("FCC_A1"), "\\gamma");
  EXPECT_EQ(forms.of("BCC_A2"), "\\mathrm{bcc}");
  EXPECT_EQ(term.str(), "");
  EXPECT_EQ(forms.of("AL2ZN_X"), "\\mathrm{AL2ZN\\_X}");
  // A repeated lookup must add no second report, since the whole terminal text is compared next.
  EXPECT_EQ(forms.of("AL2ZN_X"), "\\mathrm{AL2ZN\\_X}");
  EXPECT_EQ(term.str(), " Phase AL2ZN_X                  unknown\n Please add in file \"phnames.lis\"\n");
}

} // namespace
} // namespace vellum::journal
