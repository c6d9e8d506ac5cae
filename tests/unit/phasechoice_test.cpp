#include <gtest/gtest.h>

#include <sstream>

#include "base/nowhere.hpp"
#include "harness.hpp"
#include "listing/listingfacts.hpp"
#include "listing/phasechoice.hpp"
#include "phasenames/phnamestex.hpp"

namespace vellum {
namespace {

// LIQUID uses GLIQAL, which uses GHSERAL and, defined after it, GHSERMG;
// FCC_A1 uses GFCCMG; HCP_A3 holds a parameter whose array runs past its
// line (a note at line 31); UNUSED is used by none.
const std::string kListing = " OUTPUT FROM GIBBS ENERGY SYSTEM\n"
                             " FUNCTIONS VALID FOR     298.15<T<  6000.00 K\n"
                             "\n"
                             " ELEMENT STABLE ELEMENT REFERENCE  MASS        H298-H0     S298\n"
                             " -1  /-   ELECTRON_GAS             0.0000E+00  0.0000E+00  0.0000E+00\n"
                             "  0  VA   VACUUM                   0.0000E+00  0.0000E+00  0.0000E+00\n"
                             "  1 AL   FCC_A1                   2.6982E+01  4.5773E+03  2.8322E+01\n"
                             "  2 MG   HCP_A3                   2.4305E+01  4.9980E+03  3.2671E+01\n"
                             "\n"
                             " SPECIES                   STOICHIOMETRY\n"
                             "   1 AL                       AL\n"
                             "   2 MG                       MG\n"
                             "   3 VA                       VA\n"
                             "\n"
                             " LIQUID\n"
                             "    CONSTITUENTS: AL,MG\n"
                             "\n"
                             "    G(LIQUID,AL;0)-H298(FCC_A1,AL;0)  = +GLIQAL\n"
                             "    L(LIQUID,AL,MG;0)  = -9019+4.794*T\n"
                             "\n"
                             " FCC_A1\n"
                             "  2 SUBLATTICES, SITES  1:  1\n"
                             "    CONSTITUENTS: AL,MG : VA\n"
                             "\n"
                             "    G(FCC_A1,MG:VA;0)-H298(HCP_A3,MG;0)  = +GFCCMG\n"
                             "\n"
                             " HCP_A3\n"
                             "  2 SUBLATTICES, SITES  1:  .5\n"
                             "    CONSTITUENTS: AL,MG : VA\n"
                             "\n"
                             "    BMAGN(HCP_A3,AL:\n"
                             "    G(HCP_A3,MG:VA;0)-H298(HCP_A3,MG;0)  = +GHSERMG\n"
                             "\n"
                             " SYMBOL  STATUS    VALUE/FUNCTION\n"
                             "   1 R        80000000 8.31451000E+00\n"
                             "   2 RTLNP    20000000 +R*T*LN(1E-05*P)\n"
                             "   3 GLIQAL   20000000 +11005-11.8*T+GHSERAL+0*GHSERMG\n"
                             "   4 GFCCMG   20000000 +2600-.9*T+GHSERMG\n"
                             "   5 GHSERAL  20000000 -7976.15+137.071542*T\n"
                             "   6 UNUSED   20000000 +1\n"
                             "   7 GHSERMG  20000000 -8367.34+143.677875*T\n"
                             "\n";

struct Chosen {
  assessment::Assessment a;
  std::vector<std::string> phases;    // the names the choice gave
  std::vector<std::string> functions; // the model's, after the phases
  std::set<std::string> kept;         // the names the classic document shows
  std::vector<Report> notes;
  std::string missing;
  std::vector<bool>
      shows; // at lines 18 (LIQUID's G), 25 (FCC_A1's), 31 (HCP_A3's note), 39 (GHSERAL), 40 (UNUSED), 41 (GHSERMG)
};

Chosen choose(const std::vector<std::string>& names) {
  Chosen c;
  test::TempDir dir;
  Nowhere quiet;
  std::ostringstream lookups;
  PhaseNames table(dir.path() / "phnames.lis", true, lookups);
  std::istringstream in(kListing);
  Listing listing(in, "test.dat");
  ListingFacts facts(listing, table, quiet, c.a);
  PhaseChoice choice(facts, c.a, names);
  facts.begin();
  for (assessment::Phase ph; choice.next(ph);)
    c.phases.emplace_back(ph.name);
  for (const assessment::Item& f : c.a.functions)
    c.functions.emplace_back(f.ident);
  c.notes = facts.notes();
  c.missing = choice.missing();
  c.kept = choice.functions();
  for (int line : {18, 25, 31, 39, 40, 41})
    c.shows.push_back(choice.shows(line));
  return c;
}

// The phases asked for, in the listing's order, with the functions they
// reach through other functions (defined before or after them) and R and
// RTLNP (which the classic document lists; the model holds neither); what
// they do not reach is left out, and so are the notes on it.
TEST(PhaseChoice, KeepsThePhasesAskedForAndTheFunctionsTheyReach) {
  const Chosen liquid = choose({"LIQUID"});
  EXPECT_EQ(liquid.phases, (std::vector<std::string>{"LIQUID"}));
  EXPECT_EQ(liquid.functions, (std::vector<std::string>{"GLIQAL", "GHSERAL", "GHSERMG"}));
  EXPECT_EQ(liquid.kept, (std::set<std::string>{"R", "RTLNP", "GLIQAL", "GHSERAL", "GHSERMG"}));
  EXPECT_EQ(liquid.missing, "");
  ASSERT_EQ(liquid.notes.size(), 1u);
  EXPECT_EQ(liquid.notes[0].line, 31);
  EXPECT_EQ(liquid.shows, (std::vector<bool>{true, false, false, true, false, true}));

  const Chosen two = choose({"HCP_A3", "FCC_A1"});
  EXPECT_EQ(two.phases, (std::vector<std::string>{"FCC_A1", "HCP_A3"}));
  EXPECT_EQ(two.functions, (std::vector<std::string>{"GFCCMG", "GHSERMG"}));
  EXPECT_EQ(two.shows, (std::vector<bool>{false, true, true, false, false, true}));
}

TEST(PhaseChoice, NamesTheFirstPhaseAskedForThatTheListingLacks) {
  EXPECT_EQ(choose({"LIQUID", "SIGMA", "BCC_A2"}).missing, "SIGMA");
  EXPECT_EQ(choose({"FCC_A1"}).missing, "");
}

} // namespace
} // namespace vellum
