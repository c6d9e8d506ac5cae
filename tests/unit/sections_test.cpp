#include <gtest/gtest.h>

#include <sstream>

#include "base/errors.hpp"
#include "harness.hpp"
#include "listing/sections.hpp"

namespace vellum {
namespace {

using test::Harness;

const std::string kHead = " OUTPUT FROM GIBBS ENERGY SYSTEM\n"
                          " FUNCTIONS VALID FOR     298.15<T<  6000.00 K\n"
                          "\n"
                          " ELEMENT STABLE ELEMENT REFERENCE  MASS        H298-H0     S298\n"
                          " -1  /-   ELECTRON_GAS             0.0000E+00  0.0000E+00  0.0000E+00\n"
                          "  0  VA   VACUUM                   0.0000E+00  0.0000E+00  0.0000E+00\n"
                          "  1 CR   BCC_A2                   5.1996E+01  4.0500E+03  2.3560E+01\n"
                          "  2 NI   FCC_A1                   5.8690E+01  4.7870E+03  2.9796E+01\n"
                          "\n"
                          " SPECIES                   STOICHIOMETRY\n"
                          "   1 CR                       CR\n"
                          "   2 NI                       NI\n"
                          "\n";

// Two phases, the second with its parameters in a table, ranges in a cell
// and names beyond ASCII, then the function list.
const std::string kPhases = " LIQUID\n"
                            "                           EXCESS MODEL IS REDLICH-KISTER_MUGGIANU\n"
                            "    CONSTITUENTS: CR,NI\n"
                            "\n"
                            "    G(LIQUID,CR;0)-H298(BCC_A2,CR;0)  = +24339.955-11.420225*T+GHSERCR\n"
                            "    L(LIQUID,CR,NI;0)  = +318-7.3318*T\n"
                            "\n"
                            " SIGMA\n"
                            "  3 SUBLATTICES, SITES  8:  4:  18\n"
                            "    CONSTITUENTS: CR,NI : CR : CR,NI\n"
                            "\n"
                            "    G(SIGMA,CR:CR:NI;0)-8 H298(BCC_A2,CR;0)-4 H298(BCC_A2,CR;0)\n"
                            "       -18 H298(FCC_A1,NI;0)  = 298.15<T< 1000.00: +1*T+1*T**2\n"
                            "       1000.00<T< 6000.00: +3*T\n"
                            "    L(SIGMA,CR,NI:CR:NI\xc3\xa9;0)  = 298.15<T< 1000.00: +1*T\n"
                            "       1000.00<T< 6000.00: -2*T**(-1)\n"
                            "    ZZ\xe4\xb8\xad(SIGMA,NI:CR:CR;0)  = *** UNASSESSED\n"
                            "\n"
                            " SYMBOL  STATUS    VALUE/FUNCTION\n"
                            "   1 R        80000000 8.31451000E+00\n"
                            "   2 GHSERCR  20000000\n"
                            "       298.15<T< 2180.00: -8856.94+157.48*T-26.908*T*LN(T)\n"
                            "       2180.00<T< 6000.00: -34869.344+344.18*T-50*T*LN(T)\n"
                            "\n";

// A whole walk of a listing: the document, the terminal, the notes, the
// lines read and the message it stopped on (empty when it completed).
struct Walk {
  std::string doc, term, stop;
  std::vector<Report> notes;
  int lines = 0;
};
Walk walk(const std::string& listing, bool typeset, const Shown* shown = nullptr) {
  Harness h(listing, "LIQUID                  Liquid\nSIGMA                   $\\sigma$\n");
  h.ctx.typeset = typeset;
  h.ctx.shown = shown;
  Walk w;
  Sections sections(h.ctx);
  try {
    sections.begin();
    while (sections.phase()) {
    }
  } catch (const Stop& stop) {
    w.stop = stop.message;
  } catch (const IoFailure& failure) {
    w.stop = failure.what;
  }
  w.doc = h.document();
  w.term = h.term.str();
  w.notes = h.ctx.notes;
  w.lines = h.reader.count();
  return w;
}

// Routines that do not typeset read a listing as those that do: the same
// lines, up to the same stop with the same words on the terminal before it,
// and set nothing: no document, no phase name looked up, no title on the
// terminal, no note on a character they do not set.
TEST(Sections, WithoutTypesettingReadsAsTypesetting) {
  const std::string ends = kHead + kPhases;
  const std::string liquid = kHead + " LIQUID\n    CONSTITUENTS: CR,NI\n\n";
  const std::string cases[] = {
      ends,
      ends.substr(0, ends.size() - 60), // the listing ends inside the function list
      liquid + "    G(LIQUID,CR;0)-H298(BCC_A2,CR;0)  = +3*T+(T)\n\n",
      liquid + "    G(LIQUID,CR;0)-H298(BCC_A2,CR;0)  = +3*T-GHSERCR**(-1)\n    L(LIQUID,CR,NI;0)  = +3*t\n\n",
      liquid + "    G(LIQUID,CR;0)-H298(BCC_A2,QQ;0)  = +3*T\n\n",
      liquid + "    G(LIQUID,CR;0)-H298 BCC_A2,CR;0)  = +3*T\n\n",
      liquid + "    G(LIQUID,CR;0)+H298(BCC_A2,CR;0)  = +3*T\n\n",
      kHead + " LIQUID\n  2 SUBLATTICES, SITES  1:  3\n\n",
  };
  for (const std::string& listing : cases) {
    const Walk set = walk(listing, true), read = walk(listing, false);
    EXPECT_EQ(read.lines, set.lines) << listing;
    EXPECT_EQ(read.stop, set.stop) << listing;
    EXPECT_EQ(read.doc, "") << listing;
    EXPECT_EQ(read.notes.size(), 0u) << listing;
    // The typesetting walk's terminal holds the titles and the lookups,
    // then what the routines say before they stop; the other the latter.
    EXPECT_TRUE(set.term.ends_with(read.term)) << listing;
    EXPECT_EQ(read.term.find("\\bf"), std::string::npos) << listing;
    EXPECT_EQ(read.term.find("phnames.lis"), std::string::npos) << listing;
  }
  // The cases are what they say: one completes, the others stop on each
  // of the routines' messages.
  EXPECT_EQ(walk(cases[0], true).stop, "");
  EXPECT_EQ(walk(cases[2], true).stop, "never here");
  EXPECT_EQ(walk(cases[3], true).stop, "never here");
  EXPECT_EQ(walk(cases[4], true).stop, "unkown element");
  EXPECT_EQ(walk(cases[6], true).stop, "error in G parameter");
  EXPECT_EQ(walk(cases[7], true).stop, "missing constituent line");
  const Walk full = walk(cases[0], true);
  EXPECT_NE(full.term.find("{\\large \\bf \\boldmath $\\rm $\\sigma$$}"), std::string::npos) << full.term;
  EXPECT_EQ(full.notes.size(), 1u); // the array's é is set as it is, ZZ中's 中 has no form
}

// A phase the run does not show is read as one that is, and set not at
// all: nothing of it in the document, on the terminal or among the notes.
TEST(Sections, PhaseNotShownIsReadAndNotSet) {
  const std::string listing = kHead + kPhases;
  const Shown liquid{{"LIQUID"}, {"GHSERCR"}};
  const Walk all = walk(listing, true), some = walk(listing, true, &liquid);
  EXPECT_EQ(some.lines, all.lines);
  EXPECT_EQ(some.stop, "");
  EXPECT_NE(some.doc.find("Liquid"), std::string::npos);
  EXPECT_EQ(some.doc.find("sigma"), std::string::npos);
  EXPECT_EQ(some.term.find("sigma"), std::string::npos);
  EXPECT_EQ(some.notes.size(), 0u);
  EXPECT_EQ(all.notes.size(), 1u);
  // A stop in a phase not shown stops the run as ever.
  const std::string stops = kHead + " LIQUID\n    CONSTITUENTS: CR,NI\n\n"
                                    "    G(LIQUID,CR;0)-H298(BCC_A2,CR;0)  = +3*T\n\n"
                                    " SIGMA\n    CONSTITUENTS: CR\n\n"
                                    "    G(SIGMA,CR;0)-H298(BCC_A2,QQ;0)  = +3*T\n\n";
  EXPECT_EQ(walk(stops, true, &liquid).stop, "unkown element");
}

} // namespace
} // namespace vellum
