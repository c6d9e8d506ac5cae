#include <gtest/gtest.h>

#include <algorithm>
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
      {"FCC_L12", "\\mathrm{L1_{2}}"},
      {"HCP_ZN", "\\mathrm{hcp}"},
      {"IONIC_LIQ", "\\mathrm{Liquid}"},
      {"CEMENTITE", "\\mathrm{cementite}"},
      {"M23C6", "\\mathrm{M_{23}C_{6}}"},
      {"KSI_CARBIDE", "\\xi"},
      {"DHCP", "\\mathrm{dhcp}"},
      {"DOUBLE_HCP(ABAC)", "\\mathrm{dhcp}"},
      {"1/2_MOLE_O2(G)", "\\tfrac{1}{2}\\mathrm{O_{2}}\\ \\mathrm{gas}"},
      {"1/2_MOLE_N2(G)", "\\tfrac{1}{2}\\mathrm{N_{2}}\\ \\mathrm{gas}"},
      // The same reference states in other spellings.
      {"GAS_1/2_MOLE_O2", "\\tfrac{1}{2}\\mathrm{O_{2}}\\ \\mathrm{gas}"},
      {"1/2_MOLE_N2(GAS)", "\\tfrac{1}{2}\\mathrm{N_{2}}\\ \\mathrm{gas}"},
      {"GAS_1/2_MOLE_H2", "\\tfrac{1}{2}\\mathrm{H_{2}}\\ \\mathrm{gas}"},
      {"1/2_MOLE_H2_GAS", "\\tfrac{1}{2}\\mathrm{H_{2}}\\ \\mathrm{gas}"},
      {"1/2_MOLE_CL2(G)", "\\tfrac{1}{2}\\mathrm{Cl_{2}}\\ \\mathrm{gas}"},
      {"1/2_MOLE_D2_GAS", "\\tfrac{1}{2}\\mathrm{D_{2}}\\ \\mathrm{gas}"},
      {"1/2_MOLE_O2", "\\tfrac{1}{2}\\mathrm{O_{2}}"},
      {"GAS_1/2_MOLE_O2#2", "\\tfrac{1}{2}\\mathrm{O_{2}}\\ \\mathrm{gas}\\#2"},
      {"1/2_MOLE_C2(G)", ""},
      {"1/2_MOLE_O3(G)", ""},
      {"GAS_1/2_MOLE_O2(G)", ""},
      {"BETA_RHOMBO_B", "\\beta\\text{-}\\mathrm{B}"},
      {"RHOMBOHEDRAL_A7", "\\mathrm{rhombohedral}"},
      {"ORTHORHOMBIC_A20", "\\mathrm{orthorhombic}"},
      {"AL13CO4", ""},
      {"liquid", ""},
  };
  for (const auto& [name, form] : cases)
    EXPECT_EQ(builtinform(name), form) << name;
}

// Names of element symbols with amounts are set as formulas; one symbol
// with a number, names without an amount, names with other letters and
// names that spell elements the source does not hold are not.
TEST(PhaseForms, FormulaNames) {
  const std::vector<std::string> many = {"AL", "CO", "NI", "CU", "O",  "V", "C", "NB",
                                         "SN", "FE", "S",  "CL", "ZN", "B", "N", "SI"};
  const struct {
    const char* name;
    const char* form;
    std::vector<std::string> elements;
  } cases[] = {
      {"AL13CO4", "\\mathrm{Al_{13}Co_{4}}", many},
      {"AL3NI1", "\\mathrm{Al_{3}Ni}", many},
      {"CU2O", "\\mathrm{Cu_{2}O}", many},
      {"V3C2", "\\mathrm{V_{3}C_{2}}", many},
      {"NB3SN", "\\mathrm{Nb_{3}Sn}", many},
      {"FE3C#2", "\\mathrm{Fe_{3}C}\\#2", many},
      {"CO3O4", "\\mathrm{Co_{3}O_{4}}", many},
      // A two-letter symbol that leaves letters no symbol reads: one each.
      {"SCL2", "\\mathrm{SCl_{2}}", many},
      {"NI3SI", "\\mathrm{Ni_{3}Si}", {"NI", "SI"}},
      {"C14", "", many},
      {"C15", "", many},
      {"A15", "", many},
      {"B2", "", many},
      {"FEB", "", many},
      {"CUZN", "", many},
      {"M23C6", "", many},
      {"AL2CU_C16", "", many},
      {"Al2Cu", "", many},
      {"", "", many},
      // Letters that spell elements only outside the source.
      {"N2GAS", "", {"N", "MN", "FE", "C"}},
      {"O2GAS", "", {"O", "CO", "FE"}},
      {"NI3SIH", "", {"NI", "SI", "FE"}},
      {"O3LIMO2", "", {"O", "LI", "CO"}},
      {"NOPARAMS2", "", {"AL", "ZN"}},
      {"AL13CO4", "", {"AL", "NI"}},
  };
  for (const auto& k : cases)
    EXPECT_EQ(formulaform(k.name, k.elements), k.form) << k.name;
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
  PhaseForms forms(table, {"AL", "NI", "ZN"});
  const std::vector<std::string> alni = {"AL", "NI"};
  EXPECT_EQ(forms.of("FCC_A1", alni), "\\gamma");
  EXPECT_EQ(forms.of("BCC_A2", alni), "\\mathrm{bcc}");
  EXPECT_EQ(forms.of("HCP_A3", alni), "\\mathrm{hcp}");
  EXPECT_EQ(forms.of("AL3NI1", alni), "\\mathrm{Al_{3}Ni}");
  EXPECT_EQ(forms.of("LIQUID", alni), "\\mathrm{Liquid}");
  EXPECT_EQ(forms.of("LIQUID", alni), "\\mathrm{Liquid}");
  EXPECT_TRUE(forms.unnamed().empty());
  // A built-in form another phase has already is not given twice.
  EXPECT_EQ(forms.of("IONIC_LIQ", alni), "\\mathrm{IONIC\\_LIQ}");
  EXPECT_EQ(forms.of("AL2ZN_X", alni), "\\mathrm{AL2ZN\\_X}");
  EXPECT_EQ(forms.of("AL2ZN_X", alni), "\\mathrm{AL2ZN\\_X}");
  // Those without a form are kept for one line of the run, each once; the
  // terminal hears nothing of them one by one.
  EXPECT_EQ(forms.unnamed(), (std::vector<std::string>{"IONIC_LIQ", "AL2ZN_X"}));
  EXPECT_EQ(term.str(), "");
  // An element's reference phase is named alike, but is no phase to be
  // added to the table.
  EXPECT_EQ(forms.ofreference("1/2_MOLE_O2(G)"), "\\tfrac{1}{2}\\mathrm{O_{2}}\\ \\mathrm{gas}");
  EXPECT_EQ(forms.ofreference("RED_P"), "\\mathrm{RED\\_P}");
  EXPECT_EQ(forms.unnamed(), (std::vector<std::string>{"IONIC_LIQ", "AL2ZN_X"}));
}

// Of two names that share a built-in form, the table's first takes it
// when the phases to come are known, whichever comes first; a name of the
// user's table takes none, and a name of no phase to come none either.
TEST(PhaseForms, ASharedFormGoesToTheTablesFirstNameOfThePhasesToCome) {
  test::TempDir dir;
  std::ofstream(dir.path() / "phnames.lis") << "LIQUID                  L\n";
  std::ostringstream term;
  PhaseNames table(dir.path() / "phnames.lis", true, term);
  PhaseForms forms(table, {});
  const std::vector<std::string_view> coming = {"HCP_ZN", "IONIC_LIQ", "HCP_A3", "LIQUID", "ALPHA_MN"};
  forms.expect([&](std::string_view name) { return std::find(coming.begin(), coming.end(), name) != coming.end(); });
  EXPECT_EQ(forms.of("HCP_ZN", {}), "\\mathrm{HCP\\_ZN}");
  EXPECT_EQ(forms.of("HCP_A3", {}), "\\mathrm{hcp}");
  EXPECT_EQ(forms.of("IONIC_LIQ", {}), "\\mathrm{Liquid}");
  EXPECT_EQ(forms.of("LIQUID", {}), "\\mathrm{L}");
  EXPECT_EQ(forms.of("ALPHA_MN", {}), "\\alpha\\text{-}\\mathrm{Mn}");
  EXPECT_EQ(forms.of("CBCC_A12", {}), "\\mathrm{CBCC\\_A12}");
  EXPECT_EQ(forms.unnamed(), (std::vector<std::string>{"HCP_ZN", "CBCC_A12"}));
}

} // namespace
} // namespace vellum::journal
