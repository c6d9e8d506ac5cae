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
  for (const auto& [name, form] : cases)
    EXPECT_EQ(builtinform(name), form) << name;
}

TEST(PhaseForms, TableFormsHaveTheirLettersUpright) {
  const std::pair<const char*, const char*> cases[] = {
      {"fcc", "\\mathrm{fcc}"},
      {"\\theta", "\\theta"},
      {"\\gamma'", "\\gamma'"},
      {"Al_{2}Cu", "\\mathrm{Al}_{2}\\mathrm{Cu}"},
      {"Al2Cu", "\\mathrm{Al2Cu}"},
      {"\\beta-Mn", "\\beta-\\mathrm{Mn}"},
      {"\\sigma_{\\#2}", "\\sigma_{\\#2}"},
      {"\\mathrm{fcc}", "\\mathrm{fcc}"},
      {"\\mathit{L1}_{2}x", "\\mathit{L1}_{2}\\mathrm{x}"},
      {"\\text{x}y", "\\text{x}\\mathrm{y}"},
      {"\\rm fcc", "\\rm fcc"},
      {"12", "12"},
      {"\\mathrm", "\\mathrm"},
      {"x\\", "\\mathrm{x}\\"},
  };
  for (const auto& [form, upright] : cases)
    EXPECT_EQ(uprightletters(form), upright) << form;
}

TEST(PhaseForms, TableFirstThenBuiltInThenUprightReportedOnce) {
  test::TempDir dir;
  std::ofstream(dir.path() / "phnames.lis") << "FCC_A1                  \\gamma\nHCP_A3                  hcp\n";
  std::ostringstream term;
  PhaseNames table(dir.path() / "phnames.lis", true, term);
  PhaseForms forms(table);
  EXPECT_EQ(forms.of("FCC_A1"), "\\gamma");
  EXPECT_EQ(forms.of("BCC_A2"), "\\mathrm{bcc}");
  EXPECT_EQ(forms.of("HCP_A3"), "\\mathrm{hcp}");
  EXPECT_EQ(term.str(), "");
  EXPECT_EQ(forms.of("AL2ZN_X"), "\\mathrm{AL2ZN\\_X}");
  EXPECT_EQ(forms.of("AL2ZN_X"), "\\mathrm{AL2ZN\\_X}");
  EXPECT_EQ(term.str(), " Phase AL2ZN_X                  unknown\n Please add in file \"phnames.lis\"\n");
}

} // namespace
} // namespace vellum::journal
