/*
 * Checks how a choice of elements turns a parsed database into a system: which species, phases,
 * constituents and parameters stay, in what order, and which note explains an item left out. Most
 * tests go through choosefrom() and look at the resulting sys; the last calls readdatabase() and
 * choose() itself to see the name of an unknown element. Expected notes begin with the line of a
 * command in the input text, so moving a line there, or in kDb, changes them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tdbfixture.hpp"

namespace vellum::tdb {
namespace {

using namespace test;

TEST(System, SpeciesPhasesAndParametersOfTheChosenElements) {
  // The elements are given out of order on purpose, so that the sorted result below is not just
  // the order of the request.
  const auto c = choosefrom(kDb, {"CU", "AL"});
  const System& sys = c->sys;
  ASSERT_EQ(sys.elements.size(), 2u);
  EXPECT_EQ(sys.elements[0]->symbol, "AL"); // alphabetical
  // VA is among the species although it is not counted among the two chosen elements.
  EXPECT_EQ(sys.species, (std::vector<std::string>{"AL", "AL2CU", "CU", "VA"}));
  ASSERT_EQ(sys.phases.size(), 2u); // ZNONLY keeps no constituent
  std::vector<std::string> first;
  for (const std::string* k : sys.phases[0].constituents[0])
    first.push_back(*k);
  // Constituents are not sorted as the species are: AL2CU comes last here but second in the list
  // above.
  EXPECT_EQ(first, (std::vector<std::string>{"AL", "CU", "AL2CU"}));
  // End members first, then interactions, each in database order; G(ZN) out.
  ASSERT_EQ(sys.phases[0].parameters.size(), 3u);
  EXPECT_EQ(describe(*sys.phases[0].parameters[0]), "G(LIQUID,AL;0)");
  EXPECT_EQ(describe(*sys.phases[0].parameters[2]), "L(LIQUID,AL,CU;0)");
  EXPECT_EQ(sys.name("P1"), "FP1");
}

TEST(System, WhatIsLeftOutForAFaultOfTheDatabaseIsSaid) {
  const auto c = choosefrom(
      kDb + " SPECIES ALCU/CU AL,CU/CU 6 3 3 !\n SPECIES XQ QQ1 !\n"
            " PHASE NOCON % 1 1 !\n PARAMETER G(NOCON,AL;0) 298.15 +1; 6000 N !\n"
            " PHASE QUAD % 1 1 !\n CONSTITUENT QUAD :ALCU/CU: !\n PARAMETER G(QUAD,ALCU/CU;0) 298.15 +1; 6000 N !\n"
            " PHASE SALT:Q % 1 1 !\n CONSTITUENT SALT :AL: !\n"
            " PARAMETER G(GHOST,AL;0) 298.15 +1; 6000 N !\n PARAMETER G(GHOST,CU;0) 298.15 +1; 6000 N !\n"
            " PARAMETER G(LIQUID,QQ;0) 298.15 +1; 6000 N !\n PARAMETER G(LIQUID,XQ;0) 298.15 +1; 6000 N !\n"
            " PARAMETER G(THETA,AL:CU:AL;0) 298.15 +1; 6000 N !\n",
      {});
  const System& sys = c->sys;
  std::string notes;
  for (const Report& n : sys.notes)
    notes += std::to_string(n.line) + ": " + n.text + "\n";
  // A phase left out is reported at its PHASE command together with the number of its parameters.
  // GHOST has no such command, so its two parameters share one note at the line of the first, 35.
  for (const char* want : {
           "28: phase NOCON has no CONSTITUENT command; left out, with its 1 parameter",
           "30: phase QUAD has no constituent in sublattice 1 that the database defines (quadruplets aside); left out, "
           "with its 1 parameter",
           "33: phase SALT is of the quasichemical model (type Q), which a listing does not hold; left out",
           "35: phase GHOST is defined by no PHASE; left out, with its 2 parameters",
           "37: parameter G(LIQUID,QQ;0): QQ is no element or species of the database; left out",
           "38: parameter G(LIQUID,XQ;0): the species XQ holds an element that the database does not define; left out",
           "39: parameter G(THETA,AL:CU:AL;0): its array has 3 sublattices, its phase THETA 2; left out",
       })
    EXPECT_NE(notes.find(want), std::string::npos) << want << "\n" << notes;
  for (const KeptPhase& k : sys.phases)
    EXPECT_TRUE(k.phase->name != "QUAD" && k.phase->name != "SALT" && k.phase->name != "NOCON") << k.phase->name;
}

// A parameter whose array names a constituent its phase does not list in
// that sublattice is left out with a note; the wildcard stands for any.
TEST(System, ParametersOfConstituentsThePhaseDoesNotHave) {
  // CO is a defined element, so what fails is its absence from the phase and not an unknown name.
  // In G(BCC,VA:AL;0) both names belong to BCC but stand in each other's sublattice, and the note
  // expected names sublattice 1. GAS has a single sublattice, and its notes give no sublattice
  // number.
  const auto c = choosefrom(" ELEMENT VA VACUUM 0 0 0 !\n ELEMENT AL FCC_A1 1 2 3 !\n ELEMENT CO HCP_A3 1 2 3 !\n"
                            " ELEMENT CR BCC_A2 1 2 3 !\n SPECIES AL2 AL2 !\n"
                            " PHASE GAS:G % 1 1 !\n CONSTITUENT GAS:G :AL,AL2,CR: !\n"
                            " PHASE BCC % 2 1 3 !\n CONSTITUENT BCC :AL,CR:VA: !\n"
                            " PARAMETER G(GAS,CO;0) 298.15 +1; 6000 N !\n"
                            " PARAMETER G(GAS,AL2;0) 298.15 +2; 6000 N !\n"
                            " PARAMETER L(GAS,AL,CO;0) 298.15 +3; 6000 N !\n"
                            " PARAMETER G(BCC,VA:AL;0) 298.15 +4; 6000 N !\n"
                            " PARAMETER G(BCC,AL:VA;0) 298.15 +5; 6000 N !\n"
                            " PARAMETER L(BCC,AL,CR:*;0) 298.15 +6; 6000 N !\n"
                            " PARAMETER TC(BCC,CO:VA;0) 298.15 +7; 6000 N !\n",
                            {});
  std::vector<std::string> kept;
  for (const KeptPhase& k : c->sys.phases)
    for (const Parameter* p : k.parameters)
      kept.push_back(describe(*p));
  EXPECT_EQ(kept, (std::vector<std::string>{"G(GAS,AL2;0)", "G(BCC,AL:VA;0)", "L(BCC,AL,CR:*;0)"}));
  const std::string notes = said(c->sys.notes);
  for (const char* want : {
           "10: parameter G(GAS,CO;0): its phase GAS has no constituent CO; left out",
           "12: parameter L(GAS,AL,CO;0): its phase GAS has no constituent CO; left out",
           "13: parameter G(BCC,VA:AL;0): its phase BCC has no constituent VA in sublattice 1; left out",
           "16: parameter TC(BCC,CO:VA;0): its phase BCC has no constituent CO in sublattice 1; left out",
       })
    EXPECT_NE(notes.find(want), std::string::npos) << want << "\n" << notes;
}

TEST(System, UnknownElementAndDefaultSystem) {
  std::optional<Report> error;
  Database db = readdatabase(kDb, error);
  std::string unknown;
  choose(db, {"AL", "QQ"}, unknown);
  EXPECT_EQ(unknown, "QQ");
  // An empty choice takes every element except /- and VA, so the phase that kept no constituent
  // with only AL and CU chosen is now counted too, giving three.
  const System all = choose(db, {}, unknown);
  EXPECT_EQ(all.elements.size(), 3u); // not /- nor VA
  EXPECT_EQ(all.phases.size(), 3u);
}

} // namespace
} // namespace vellum::tdb
