/*
 * Runs short listings, written out as strings, through ListingFacts and compares the result with
 * values known beforehand. The helper readall drives one whole reading: begin() first, then next()
 * until it returns false, and it gathers phases, notes, line count and any stop message in a Read.
 * The tests look only at that Read, since the listing and its reader are gone once readall
 * returns. A phase's texts are views into storage that the next phase reuses, so readall makes its
 * own copies before it goes on. Each test does its own reading, so none depends on another having
 * run.
 */
#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "base/errors.hpp"
#include "base/nowhere.hpp"
#include "harness.hpp"
#include "listing/listingfacts.hpp"
#include "phasenames/phnamestex.hpp"

namespace vellum {
using namespace assessment;
namespace {

// The blank lines are part of the form. Without the last one, after the function table, the
// reading would fail with an unexpected end, as the last case of StopsWhereTheRoutinesStop does.
// Adding or removing a line also changes the count of 47 that ReadsEverySection expects.
const std::string kListing = " OUTPUT FROM GIBBS ENERGY SYSTEM\n"
                             " FUNCTIONS VALID FOR     298.15<T<  5000.00 K\n"
                             "\n"
                             " ELEMENT STABLE ELEMENT REFERENCE  MASS        H298-H0     S298\n"
                             " -1  /-   ELECTRON_GAS             0.0000E+00  0.0000E+00  0.0000E+00\n"
                             "  0  VA   VACUUM                   0.0000E+00  0.0000E+00  0.0000E+00\n"
                             "  1 FE   BCC_A2                   5.5847E+01  4.4890E+03  2.7280E+01\n"
                             "  2 O    1/2_MOLE_O2(GAS)         1.5999E+01  4.3410E+03  1.0252E+02\n"
                             "\n"
                             " SPECIES                   STOICHIOMETRY\n"
                             "   1 FE                       FE\n"
                             "   2 FE+2                     FE/+2\n"
                             "   3 FEO3/2                   FEO1.5\n"
                             "   4 O-2                      O/-2\n"
                             "\n"
                             " BCC_A2\r\n"
                             "                           EXCESS MODEL IS REDLICH-KISTER_MUGGIANU\n"
                             "                      ADDITIONAL CONTRIBUTION FROM MAGNETIC ORDERING\n"
                             "       Magnetic function below Curie Temperature\n"
                             "       +1-.905299383*TAO**(-1)-.153008346*TAO**3-.00680037095*TAO**9\n"
                             "  2 SUBLATTICES, SITES  1:  3\n"
                             "    CONSTITUENTS: FE,\n"
                             "      O : VA\n"
                             "\n"
                             "    G(BCC_A2,FE:VA;0)-H298(BCC_A2,FE;0)  = 298.15<T< 1811.00: +1225.7\n"
                             "       +124.134*T+GHSERFE\n"
                             "       1811.00<T< 5000.00: -25383.581+299.31255*T\n"
                             "    G(BCC_A2,O:VA;0)-H298(BCC_A2,FE;0)\n"
                             "       -3 H298(1/2_MOLE_O2(GAS),O;0)  =\n"
                             "       +GHSERFE\n"
                             "    G(BCC_A2,FE,O:VA;0)-H298(BCC_A2,FE;0)  = *** UNASSESSED\n"
                             "    TC(BCC_A2,FE:VA;0)  = +1043\n"
                             "\n"
                             " IONIC_LIQ\n"
                             "    CONSTITUENTS: FE+2 : O-2,VA,FEO3/2\n"
                             "\n"
                             "    L(IONIC_LIQ,FE+2:O-2,VA;11)  = -.5\n"
                             "\n"
                             " SYMBOL  STATUS    VALUE/FUNCTION\n"
                             "   1 R        80000000 8.31451000E+00\n"
                             "   2 RTLNP    20000000 +R*T*LN(1E-05*P)\n"
                             "   3 GHSERFE  20000000\n"
                             "       298.15<T< 1811.00: +1225.7+124.134*T-23.5143*T*LN(T)\n"
                             "       -.00439752*T**2\n"
                             "       1811.00<T< 6000.00: -25383.581+299.31255*T\n"
                             "   4 UN_ASS   20000000 +0\n"
                             "\n";

// A listing read whole: its assessment, its phases (each copied with its
// texts, which the next phase takes back), and how the reading ended: the
// message of its stop or failure, empty when it completed.
struct Read {
  // ListingFacts fills this in place through a reference. The tests read it after the reader is
  // destroyed, so its texts must not point into the reader.
  Assessment a;
  // Owns the strings that the views in phases point to. A deque leaves its elements where they are
  // when it grows at the end; a vector would move them, and views of short strings, which live
  // inside the string object, would dangle. For the same reason a copied Read would have phases
  // that still point into the first one's texts.
  std::deque<std::string> texts;
  std::vector<Phase> phases;
  std::vector<Report> notes;
  // Takes the message of a Stop or an IoFailure alike, so a test that expects a full reading
  // checks first that this is empty.
  std::string stop;
  int lines = 0;
};
// Reads one text to its end or to its failure. Phases completed before a failure stay in the
// result, and notes and line count are taken in both cases, so a test can look at a partial
// reading too.
Read readall(const std::string& text) {
  Read r;
  test::TempDir dir;
  Nowhere quiet;
  // The reading looks no phase name up: the table would report each.
  std::ostringstream lookups;
  // This stream receives what the table reports; the check after the reading that it is still
  // empty is what proves that no name was looked up.
  PhaseNames names(dir.path() / "phnames.lis", true, lookups);
  std::istringstream in(text);
  Listing listing(in, "test.dat");
  ListingFacts facts(listing, names, quiet, r.a);
  // Stores the viewed text in r.texts and points the view at the stored string. The view must
  // still be valid when this runs, that is, before the next call of facts.next().
  const auto own = [&](std::string_view& s) { s = r.texts.emplace_back(s); };
  try {
    facts.begin();
    for (Phase ph; facts.next(ph);) {
      // This copies the vectors but not the characters: until own has been applied, the views in
      // the copy still point into the reader's storage. A new view in Phase that points there
      // needs its own line below.
      Phase copy = ph;
      own(copy.name);
      for (auto& s : copy.sites)
        own(s);
      for (auto& sub : copy.constituents)
        for (auto& c : sub)
          own(c);
      // Only the three texts need new storage; numbers and flags such as count, unassessed and
      // ownterms came along with the copy.
      for (auto& p : copy.parameters) {
        own(p.ident);
        own(p.array);
        own(p.order);
      }
      // The third member, id, is a single character and is already copied by value.
      for (auto& t : copy.refterms) {
        own(t.amount);
        own(t.element);
      }
      // The ranges of a phase's parameters lie in one vector of the phase, and rangesof picks out
      // those of one parameter, so a single pass here covers them.
      for (auto& g : copy.ranges) {
        own(g.low.word);
        own(g.high.word);
        own(g.expr);
      }
      // Moving the phase does not disturb its views, since they point into r.texts and not into
      // the phase.
      r.phases.push_back(std::move(copy));
    }
  } catch (const Stop& stop) {
    // A Stop carries the bare message, without the name of the listing.
    r.stop = stop.message;
  } catch (const IoFailure& failure) {
    // An IoFailure has the listing's name in front, so an expected text that begins with
    // "test.dat: " also tells which of the two was thrown.
    r.stop = failure.what;
  }
  EXPECT_EQ(lookups.str(), "");
  r.notes = facts.notes();
  r.lines = listing.count();
  return r;
}

// One listing with a section of each kind, in the order in which they are read: title, elements,
// species, phases, functions.
TEST(ListingFacts, ReadsEverySection) {
  const Read r = readall(kListing);
  ASSERT_EQ(r.stop, "");
  const Assessment& a = r.a;
  EXPECT_EQ(r.lines, 47);
  EXPECT_EQ(a.tlow.word, "298.15");
  EXPECT_EQ(a.thigh.word, "5000.00");
  // The table has four rows, but the electron gas (-1) and the vacuum (0) are not kept as
  // elements, so index 1 is O and not VA.
  ASSERT_EQ(a.elements.size(), 2u);
  EXPECT_EQ(a.elements[1].symbol, "O");
  EXPECT_EQ(a.elements[1].refphase, "1/2_MOLE_O2(GAS)");
  ASSERT_EQ(a.species.size(), 4u);
  // FE/+2 is split at the slash: what follows it is the charge.
  EXPECT_EQ(a.species[1].charge, "+2");
  // The formula comes from the stoichiometry column, FEO1.5, and not from the name FEO3/2; the
  // amount stays text, "1.5".
  ASSERT_EQ(a.species[2].formula.size(), 2u);
  EXPECT_EQ(a.species[2].formula[1].second, "1.5");

  ASSERT_EQ(r.phases.size(), 2u);
  const Phase& bcc = r.phases[0];
  EXPECT_EQ(bcc.name, "BCC_A2"); // the carriage return is the line end's
  EXPECT_TRUE(bcc.magnetic);
  // No line of the listing states 0.4; it has only the coefficients of the magnetic function. They
  // are those of the usual magnetic model for a structure factor of 0.4: 79/(140*0.4) divided by
  // 1.558285 gives the .905299 of the TAO**(-1) term.
  EXPECT_EQ(bcc.structure, "0.4");
  EXPECT_EQ(bcc.sites, (std::vector<std::string_view>{"1", "3"}));
  ASSERT_EQ(bcc.constituents.size(), 2u);
  // The list breaks after the comma behind FE, and O on the next line still belongs to the first
  // sublattice; only the colon begins the second.
  EXPECT_EQ(bcc.constituents[0], (std::vector<std::string_view>{"FE", "O"}));
  ASSERT_EQ(bcc.parameters.size(), 4u);
  const auto ranges = bcc.rangesof(bcc.parameters[0]);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0].low.word, "298.15");
  EXPECT_EQ(ranges[0].high.word, "1811.00");
  // The expression is joined from two lines without a blank between them: +1225.7 and
  // +124.134*T+GHSERFE.
  EXPECT_EQ(ranges[0].expr, "+1225.7+124.134*T+GHSERFE");
  EXPECT_EQ(ranges[1].expr, "-25383.581+299.31255*T");
  // A left side over two lines, the expression on the next.
  const auto second = bcc.rangesof(bcc.parameters[1]);
  ASSERT_EQ(second.size(), 1u);
  // This parameter writes no limits, so it gets those of the title line, 298.15 and 5000.00.
  EXPECT_EQ(second[0].low.word, "298.15");
  EXPECT_EQ(second[0].high.word, "5000.00");
  EXPECT_EQ(second[0].expr, "+GHSERFE");
  EXPECT_TRUE(bcc.parameters[2].unassessed);
  EXPECT_EQ(bcc.parameters[3].ident, "TC");

  const Phase& ionic = r.phases[1];
  // IONIC_LIQ has no sublattice line; each of its two constituent groups then counts as having one
  // site.
  EXPECT_EQ(ionic.sites, (std::vector<std::string_view>{"1", "1"}));
  ASSERT_EQ(ionic.parameters.size(), 1u);
  // The order is the whole text after the semicolon, so two digits must not be cut to one.
  EXPECT_EQ(ionic.parameters[0].order, "11");
  EXPECT_EQ(ionic.parameters[0].array, "FE+2:O-2,VA");

  // The usual R and RTLNP are no functions of the assessment.
  ASSERT_EQ(a.functions.size(), 2u);
  // Leaving out R and RTLNP moves the third row of the table to index 0.
  EXPECT_EQ(a.functions[0].ident, "GHSERFE");
  const auto g = a.rangesof(a.functions[0]);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].expr, "+1225.7+124.134*T-23.5143*T*LN(T)-.00439752*T**2");
  // A function keeps the limit it writes, even where it lies above the 5000.00 of the title.
  EXPECT_EQ(g[1].high.word, "6000.00");
  EXPECT_EQ(a.functions[1].ident, "UN_ASS");
}

// The forms in which a listing may hold its parts, each read as the
// classic routines read it.
TEST(ListingFacts, ReadsEveryFormTheRoutinesRead) {
  // There is no title line with temperature limits here, so the ranges checked below come from
  // limits written in the parameter itself.
  const std::string head = " ELEMENT STABLE\n -1  /-   ELECTRON_GAS\n  0  VA   VACUUM\n  1 CR   BCC_A2   5.1996E+01\n"
                           "  2 NI   FCC_A1   5.8690E+01\n\n SPECIES\n   1 CR    CR\n\n";
  const Read r = readall(head + " SIGMA\n"
                                "  3 SUBLATTICES, SITES  8:  4:\n"
                                "     18\n"
                                "    CONSTITUENTS: CR,\n"
                                "      NI : CR :\n"
                                "      CR,NI\n"
                                "\n"
                                "    G(SIGMA,CR:CR:NI;0)-H298(BCC_A2,CR;0)  = 298.15<T< 1000.00: +1*T+1*T**2\n"
                                "       1000.00<T< 6000.00: +3*T\n"
                                "    G(SIGMA,NI:CR:CR;0)-H298(FCC_A1,NI;0)\n"
                                "       -2 H298(BCC_A2,CR;0)  = +5\n"
                                "    L(SIGMA,CR,NI:CR:CR;0)  = *** UNASSESSED\n"
                                "    TC(SIGMA,CR:CR:CR;0)  = +10                                                  +99\n"
                                "    G(SIGMA, :CR:CR;0)-H298(BCC_A2,CR;0)  = +7\n"
                                "\n"
                                " SYMBOL  STATUS    VALUE/FUNCTION\n"
                                "   1 GHSERCR  20000000 +2*T\n"
                                "\n");
  ASSERT_EQ(r.stop, "");
  ASSERT_EQ(r.phases.size(), 1u);
  const Phase& sigma = r.phases[0];
  // The site counts as the title shows them: the second line of the
  // sublattice line is not read.
  EXPECT_EQ(sigma.sites, (std::vector<std::string_view>{"8", "4", ""}));
  ASSERT_EQ(sigma.constituents.size(), 3u);
  // A constituent list may break after a comma, as here, or after a colon, as before the third
  // sublattice.
  EXPECT_EQ(sigma.constituents[0], (std::vector<std::string_view>{"CR", "NI"}));
  EXPECT_EQ(sigma.constituents[2], (std::vector<std::string_view>{"CR", "NI"}));
  ASSERT_EQ(sigma.parameters.size(), 5u);
  const auto first = sigma.rangesof(sigma.parameters[0]);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].low.word, "298.15");
  EXPECT_EQ(first[0].high.word, "1000.00");
  // The first range stands on the line of the equals sign and the second on a line of its own;
  // both must end up with the same parameter.
  EXPECT_EQ(first[0].expr, "+1*T+1*T**2");
  EXPECT_EQ(first[1].expr, "+3*T");
  EXPECT_EQ(sigma.parameters[1].array, "NI:CR:CR");
  // The left side takes two lines, and the expression follows the equals sign on the second of
  // them.
  EXPECT_EQ(sigma.rangesof(sigma.parameters[1])[0].expr, "+5");
  EXPECT_TRUE(sigma.parameters[2].unassessed);
  EXPECT_EQ(sigma.parameters[2].array, "CR,NI:CR:CR");
  // What stands past column 80 is not read.
  EXPECT_EQ(sigma.rangesof(sigma.parameters[3])[0].expr, "+10");
  // An empty constituent stays in the array as written.
  EXPECT_EQ(sigma.parameters[4].array, ":CR:CR");
  // This table has no R or RTLNP rows, and its first row is kept: those two are left out by name
  // and not by position.
  ASSERT_EQ(r.a.functions.size(), 1u);
  EXPECT_EQ(r.a.rangesof(r.a.functions[0])[0].expr, "+2*T");
}

// Where the classic routines stop or fail, the reading does, with their
// message; an element row without its reference phase stops it alone.
TEST(ListingFacts, StopsWhereTheRoutinesStop) {
  struct Case {
    std::string listing;
    std::string stop;
  };
  const std::string head = " ELEMENT STABLE\n -1  /-   ELECTRON_GAS\n  0  VA   VACUUM\n  1 FE   BCC_A2  5.5847E+01\n\n"
                           " SPECIES\n   1 FE  FE\n\n";
  const std::string phase = " LIQUID\n    CONSTITUENTS: FE\n\n";
  // The messages are compared letter by letter, so odd spellings such as "unkown element" must
  // match what the reader says. The two "never here" cases differ from good expressions only by a
  // parenthesis around T and by a lower-case t.
  const Case cases[] = {
      {" OUTPUT\n\n", "test.dat: unexpected end of the listing after line 2"},
      {" ELEMENT STABLE\n\n", "error reading element data"},
      {" ELEMENT STABLE\n -1  /-   ELECTRON_GAS\n  0  VA   VACUUM\n  1 ZN              6.5390E+01\n",
       "an element without its reference phase: 1 ZN              6.5390E+01"},
      {" ELEMENT STABLE\n -1  /-   ELECTRON_GAS\n  0  VA   VACUUM\n1 ZN   HCP_ZN\n",
       "an element row without its symbol in columns 5-6: 1 ZN   HCP_ZN"},
      {" ELEMENT STABLE\n -1  /-   ELECTRON_GAS\n  0  VA   VACUUM\n  1 FE   BCC_A2\n\n SPECIES\n   1 FE  FE\n",
       "test.dat: unexpected end of the listing after line 7"},
      {head + " LIQUID\n  2 SUBLATTICES, SITES  1:  3\n\n    CONSTITUENTS: FE\n", "missing constituent line"},
      {head + " SYMBOL  STATUS\n   1 GHSERFE  20000000 +2*T\n\n",
       "test.dat: unexpected end of the listing after line 11"},
      {head + phase + "    G(LIQUID,FE;0)-H298(BCC_A2,FE;0)  = +3*T+(T)\n\n", "never here"},
      {head + phase + "    G(LIQUID,FE;0)-H298(BCC_A2,FE;0)  = +3*t\n\n", "never here"},
      {head + phase + "    G(LIQUID,FE;0)-H298(BCC_A2,QQ;0)  = +3*T\n\n", "unkown element"},
      {head + phase + "    G(LIQUID,FE;0)-H298(BCC_A2,FE;0)  = +3*T\n",
       "test.dat: unexpected end of the listing after line 12"},
      {head + phase + "    G(LIQUID,FE;0)-H298(BCC_A2,FE;0)  = +3*T\n\n SYMBOL  STATUS\n   1 GHSERFE  20000000 +2*T\n",
       "test.dat: unexpected end of the listing after line 15"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(readall(c.listing).stop, c.stop) << c.listing;
}

// What the classic document leaves without a word is noted.
TEST(ListingFacts, NotesWhatItCannotShow) {
  const std::string head = " ELEMENT STABLE\n -1  /-   ELECTRON_GAS\n  0  VA   VACUUM\n  1 FE   BCC_A2  5.5847E+01\n\n"
                           " SPECIES\n   1 FE  FE\n\n LIQUID\n    CONSTITUENTS: FE\n\n";
  // The text ends before any equals sign. That leaves the parameter out with a note and no stop,
  // whereas an end after a complete parameter line, as in the test before, is a failure.
  const Read cut = readall(head + "    G(LIQUID,FE;0)-H298(BCC_A2,FE;0)\n");
  ASSERT_EQ(cut.stop, "");
  ASSERT_EQ(cut.phases.size(), 1u);
  EXPECT_TRUE(cut.phases[0].parameters.empty());
  ASSERT_EQ(cut.notes.size(), 1u);
  EXPECT_EQ(cut.notes[0].line, 12);
  EXPECT_EQ(cut.notes[0].text, "the listing ends before the expression of G: the parameter is left out");

  // Here the array breaks off after a colon and the next line begins another parameter. The broken
  // one is kept, with the array FE and no ranges, and TC is still read as a parameter of its own.
  const Read open = readall(head + "    G(LIQUID,FE:\n    TC(LIQUID,FE;0)  = +3\n\n");
  ASSERT_EQ(open.stop, "");
  ASSERT_EQ(open.phases[0].parameters.size(), 2u);
  EXPECT_EQ(open.phases[0].parameters[0].array, "FE");
  EXPECT_EQ(open.phases[0].parameters[0].count, 0u);
  ASSERT_EQ(open.notes.size(), 1u);
  EXPECT_EQ(open.notes[0].text, "the constituent array of G goes on past its line: the parameter has no expression");
}

// A G line whose reference-state terms are not those its sites and
// constituents give keeps its own terms, with a note; the usual ones, in
// any order or broken over lines, are not kept.
TEST(ListingFacts, KeepsReferenceTermsUnlikeTheSites) {
  const std::string head = " ELEMENT STABLE\n -1  /-   ELECTRON_GAS\n  0  VA   VACUUM\n  1 AL   FCC_A1  2.6982E+01\n"
                           "  2 CU   FCC_A1  6.3546E+01\n\n SPECIES\n   1 AL  AL\n   2 CU  CU\n   3 VA  VA\n\n"
                           " THETA\n  2 SUBLATTICES, SITES  2:  1\n    CONSTITUENTS: AL,CU : AL,CU,VA\n\n";
  struct Case {
    std::string line;
    bool own;
    std::vector<RefTerm> terms; // kept when own
  };
  // Terms count as unlike when an amount differs (16 AL for 3 AL, .5 AL for 1 AL), when they are
  // missing, or when a term is S298 instead of H298. An amount that the line leaves out is kept as
  // an empty text, not as "1".
  const Case cases[] = {
      {"    G(THETA,AL:CU;0)-2 H298(FCC_A1,AL;0)-H298(FCC_A1,CU;0)  = +1\n", false, {}},
      {"    G(THETA,AL:CU;0)-H298(FCC_A1,CU;0)-2 H298(FCC_A1,AL;0)  = +1\n", false, {}},
      {"    G(THETA,AL:AL;0)-3 H298(FCC_A1,AL;0)  = +1\n", false, {}},
      {"    G(THETA,CU:VA;0)-2 H298(FCC_A1,CU;0)  = +1\n", false, {}},
      {"    G(THETA,CU:AL;0)-2 H298(FCC_A1,CU;0)-\n       H298(FCC_A1,AL;0)  = +1\n", false, {}},
      {"    G(THETA,AL:AL;0)-16 H298(FCC_A1,AL;0)  = +1\n", true, {{"16", 'H', "AL"}}},
      {"    G(THETA,CU:AL;0)-2 H298(FCC_A1,CU;0)-\n       .5 H298(FCC_A1,AL;0)  = +1\n",
       true,
       {{"2", 'H', "CU"}, {".5", 'H', "AL"}}},
      {"    G(THETA,CU:CU;0)  = +1\n", true, {}},
      {"    G(THETA,AL:CU;0)-2 S298(FCC_A1,AL;0)-H298(FCC_A1,CU;0)  = +1\n", true, {{"2", 'S', "AL"}, {"", 'H', "CU"}}},
      // Interactions and kinds other than G subtract nothing.
      {"    L(THETA,AL:AL,CU;0)  = +1\n", false, {}},
      {"    TC(THETA,AL:CU;0)  = +1\n", false, {}},
  };
  for (const Case& c : cases) {
    // The added line end makes the blank line that closes the parameters; without it the reading
    // would end in a failure.
    const Read r = readall(head + c.line + "\n");
    ASSERT_EQ(r.stop, "") << c.line;
    ASSERT_EQ(r.phases.size(), 1u);
    ASSERT_EQ(r.phases[0].parameters.size(), 1u);
    const Item& p = r.phases[0].parameters[0];
    // The flag is needed beside the list of terms: CU:CU has ownterms set and no terms at all,
    // which must not be taken for a line with the usual ones.
    EXPECT_EQ(p.ownterms, c.own) << c.line;
    EXPECT_EQ(r.notes.size(), c.own ? 1u : 0u) << c.line;
    if (!c.own)
      continue;
    const auto kept = r.phases[0].termsof(p);
    // This must stop the test when the sizes differ, because the loop below indexes both lists by
    // the size of one.
    ASSERT_EQ(kept.size(), c.terms.size()) << c.line;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(kept[i].amount, c.terms[i].amount) << c.line;
      EXPECT_EQ(kept[i].id, c.terms[i].id) << c.line;
      EXPECT_EQ(kept[i].element, c.terms[i].element) << c.line;
    }
  }
  // Past the first ten, they are counted in one note.
  std::string many;
  // Orders 0 to 11 give twelve lines that differ only in their order, each with 16 AL where the
  // sites give 3.
  for (int i = 0; i < 12; ++i)
    many += "    G(THETA,AL:AL;" + std::to_string(i) + ")-16 H298(FCC_A1,AL;0)  = +1\n";
  const Read twelve = readall(head + many + "\n");
  // Ten single notes and the one that counts the other two.
  ASSERT_EQ(twelve.notes.size(), 11u);
  EXPECT_EQ(twelve.notes[9].line, 25);
  EXPECT_EQ(twelve.notes[10].text,
            "2 more G lines have reference terms unlike those the sites give; the rows show them "
            "as the listing gives them");
  // The limit of ten holds for the notes only; the terms of all twelve lines are kept, one for
  // each.
  EXPECT_EQ(twelve.phases[0].refterms.size(), 12u);

  const Read r = readall(head + "    G(THETA,AL:AL;0)-16 H298(FCC_A1,AL;0)  = +1\n\n");
  ASSERT_EQ(r.notes.size(), 1u);
  EXPECT_EQ(r.notes[0].line, 16);
  EXPECT_EQ(r.notes[0].text, "the reference terms of G(THETA,AL:AL;0) are 16 AL, where its sites give 3 AL: its row "
                             "shows them as the listing gives them");
}

} // namespace
} // namespace vellum
