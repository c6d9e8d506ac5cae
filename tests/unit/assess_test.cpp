#include <gtest/gtest.h>

#include "tdb/assess.hpp"
#include "tdbfixture.hpp"

namespace vellum::tdb {
namespace {

using test::said;

// The chosen system of a database text with its own forms.
std::unique_ptr<Chosen> own(const std::string& text) {
  auto c = std::make_unique<Chosen>();
  std::optional<Report> error;
  c->db = readdatabase(text, error);
  // The message is evaluated only when the check fails, so error->text is not read from an empty
  // optional.
  EXPECT_FALSE(error) << error->text;
  std::string unknown;
  c->sys = choose(c->db, {}, unknown);
  c->forms = ownforms(c->db, c->sys);
  return c;
}

// UNUSED is called by no parameter, NEW is cited but not listed, ref2 is keyed in lower case, and
// the text of REF1 breaks across two lines. The tests below lean on these, so a change here moves
// their counts.
const std::string kOwn = " ELEMENT AL FCC_A1 26.98 4577.3 28.32 !\n"
                         " ELEMENT ZN HCP_A3 65.39 5656.8 41.63 !\n"
                         " FUNCTION GHSERAL 298.15 -7976.15+137.093038*T; 700 Y -11276.24+223*T; 933.47 N REF1 !\n"
                         " FUNCTION GHSERZN 298.15 -7285.787+118.470069*T; 6000 N REF2 !\n"
                         " FUNCTION UNUSED 298.15 +1; 6000 N !\n"
                         " FUNCTION R 298.15 +8.31451; 6000 N !\n"
                         " PHASE LIQUID % 1 1 !\n CONSTITUENT LIQUID :AL,ZN: !\n"
                         " PARAMETER G(LIQUID,AL;0) 298.15 +11005.029/2+GHSERAL#+R#*T*LN(P/101325); 6000 N REF1 !\n"
                         " PARAMETER G(LIQUID,ZN;0) 298.15 +GHSERZN#+1000*T**0.5; 6000 N !\n"
                         " PARAMETER L(LIQUID,AL,ZN;0) 298.15 +EXP(-3/T)+GEIN(T); 6000 N NEW !\n"
                         " LIST_OF_REFERENCES\n NUMBER  SOURCE\n"
                         "  REF1   'A. T. Dinsdale, SGTE data,\n      Calphad 15 (1991)'\n"
                         "  ref2 'Zn in its Own Case' !\n";

TEST(Assess, TheDatabasesOwnExpressionsWhatAListingCannotHoldIncluded) {
  const auto c = own(kOwn);
  EXPECT_TRUE(c->forms.errors.empty()) << said(c->forms.errors);
  EXPECT_FALSE(c->forms.syntax);
  assessment::Assessment a = assess(*c);
  EXPECT_TRUE(a.keyed);
  EXPECT_FALSE(a.otherkeyed);
  ChosenPhases phases(*c);
  assessment::Phase ph;
  ASSERT_TRUE(phases.next(ph));
  const auto& ps = ph.parameters;
  ASSERT_EQ(ps.size(), 3u);
  // As written, without the "#" after the function names, which the
  // reach dropped in place.
  EXPECT_EQ(ph.rangesof(ps[0])[0].expr, "+11005.029/2+GHSERAL+R*T*LN(P/101325)");
  EXPECT_EQ(ps[0].ref, "REF1");
  EXPECT_EQ(ps[1].ref, "");
  EXPECT_EQ(ps[2].ref, "NEW");
  EXPECT_FALSE(phases.next(ph));
  // The functions reached, in the database's order; the usual R is no
  // function of the assessment.
  ASSERT_EQ(a.functions.size(), 2u);
  EXPECT_EQ(a.functions[0].ident, "GHSERAL");
  const auto g = a.rangesof(a.functions[0]);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].low.word, "298.15");
  EXPECT_EQ(g[0].high.word, "700");
  EXPECT_EQ(g[1].high.word, "933.47");
  EXPECT_EQ(a.functions[0].ref, "REF1");
  ASSERT_EQ(a.references.size(), 2u);
  EXPECT_EQ(a.references[0].key, "REF1");
  EXPECT_EQ(a.references[0].text, "A. T. Dinsdale, SGTE data, Calphad 15 (1991)");
  EXPECT_EQ(a.references[1].key, "ref2");
  EXPECT_EQ(a.references[1].text, "Zn in its Own Case");
  // Each entry at the line of its key, a text over two lines and all.
  EXPECT_EQ(a.references[0].line, 14);
  EXPECT_EQ(a.references[1].line, 16);
}

// LOG is the natural logarithm, and the reading says so once, as the
// listing's does.
// The model's limits are the database's words, each with its value: in
// whichever form it writes them, for a range's limits as for the defaults
// of TEMPERATURE_LIMITS that ",," stands for. A "+" is no part of the word
// shown; of a point typed twice, the number before the second is.
TEST(Assess, LimitsAsTheDatabaseWritesThem) {
  const auto c = own(" ELEMENT AL FCC_A1 26.98 4577.3 28.32 !\n TEMP-LIM 3.0E2 5000.0 !\n"
                     " FUNCTION GA 2.9815E+02 +1; 7.0D2 Y +2; +933.470 Y +3; 6000.00.00 N !\n"
                     " FUNCTION GB ,, +1; ,, N !\n"
                     " PHASE LIQUID % 1 1 !\n CONSTITUENT LIQUID :AL: !\n"
                     " PARAMETER G(LIQUID,AL;0) 298.15 +GA#+GB#; 700.0 Y +GA#; 6000 N !\n");
  const assessment::Assessment a = assess(*c);
  const auto limits = [](std::span<const assessment::Range> ranges) {
    std::string out;
    for (const assessment::Range& r : ranges)
      out += std::string(r.low.word) + "<" + std::string(r.high.word) + " ";
    return out;
  };
  const auto values = [](std::span<const assessment::Range> ranges) {
    std::vector<double> out;
    for (const assessment::Range& r : ranges)
      out.insert(out.end(), {r.low.value, r.high.value});
    return out;
  };
  EXPECT_EQ(a.tlow.word, "3.0E2");
  EXPECT_EQ(a.tlow.value, 300);
  EXPECT_EQ(a.thigh.word, "5000.0");
  EXPECT_EQ(a.thigh.value, 5000);
  ASSERT_EQ(a.functions.size(), 2u);
  const auto ga = a.rangesof(a.functions[0]), gb = a.rangesof(a.functions[1]);
  EXPECT_EQ(limits(ga), "2.9815E+02<7.0D2 7.0D2<933.470 933.470<6000.00 ");
  EXPECT_EQ(values(ga), (std::vector<double>{298.15, 700, 700, 933.47, 933.47, 6000}));
  EXPECT_EQ(limits(gb), "3.0E2<5000.0 ");
  EXPECT_EQ(values(gb), (std::vector<double>{300, 5000}));
  ChosenPhases phases(*c);
  assessment::Phase ph;
  ASSERT_TRUE(phases.next(ph));
  ASSERT_EQ(ph.parameters.size(), 1u);
  EXPECT_EQ(limits(ph.rangesof(ph.parameters[0])), "298.15<700.0 700.0<6000 ");
  EXPECT_EQ(values(ph.rangesof(ph.parameters[0])), (std::vector<double>{298.15, 700, 700, 6000}));
  // The database's notes show a limit in the listing's form.
  std::string notes;
  for (const Report& n : c->db.notes)
    notes += n.text + "\n";
  EXPECT_NE(notes.find("the limit 6000.00.00 read as 6000.00"), std::string::npos) << notes;
}

// Both styles take R and RTLNP for the usual ones by one rule: the
// journal does not list them, the classic listing holds its own two items
// for them (and the database's where they are not the usual ones).
TEST(Assess, TheUsualRAndRtlnpAreTheSameForBothStyles) {
  const struct {
    const char *r, *rtlnp;
    bool usual;
  } cases[] = {
      {"+8.31451", "+R*T*LN(1E-05*P)", true},         {"8.314510", "+R*T*ln(1e-005*P)", true},
      {"+8.31451000E+00", "R*T*LN(1.0E-05*P)", true}, {"8.31451", "+R*T*LN(P*1E-05)", true},
      {"+8.3145", "+R*T*LN(1E-04*P)", false},         {"+8.31451*T", "+8.31451*T*LN(1E-05*P)", false},
  };
  for (const auto& k : cases) {
    const std::string text = " ELEMENT AL FCC_A1 26.98 4577.3 28.32 !\n FUNCTION R 298.15 " + std::string(k.r) +
                             "; 6000 N !\n FUNCTION RTLNP 298.15 " + k.rtlnp +
                             "; 6000 N !\n PHASE GAS % 1 1 !\n CONSTITUENT GAS :AL: !\n"
                             " PARAMETER G(GAS,AL;0) 298.15 +RTLNP#+R#*T; 6000 N !\n";
    const auto journal = own(text);
    const assessment::Assessment a = assess(*journal);
    EXPECT_EQ(a.functions.size(), k.usual ? 0u : 2u) << k.r << " " << k.rtlnp;
    const auto classic = test::choosefrom(text, {});
    EXPECT_EQ(classic->forms.ownr == nullptr, k.usual) << k.r;
    EXPECT_EQ(classic->forms.ownrtlnp == nullptr, k.usual) << k.rtlnp;
  }
}

TEST(Assess, LogIsNotedOnce) {
  const auto c = own(" ELEMENT AL FCC_A1 26.98 4577.3 28.32 !\n PHASE LIQUID % 1 1 !\n"
                     " CONSTITUENT LIQUID :AL: !\n"
                     " PARAMETER G(LIQUID,AL;0) 298.15 +3*T*log(T); 6000 N !\n"
                     " PARAMETER L(LIQUID,AL;1) 298.15 +LOG(P); 6000 N !\n");
  ASSERT_EQ(c->forms.notes.size(), 1u) << said(c->forms.notes);
  EXPECT_EQ(c->forms.notes[0].line, 4);
  EXPECT_EQ(c->forms.notes[0].text, "LOG read as the natural logarithm");
}

TEST(Assess, UndefinedFunctionsAndEmptyExpressionsAreErrorsMalformedOnesSyntax) {
  const auto c = own(" ELEMENT AL FCC_A1 1 2 3 !\n FUNCTION GA 298.15 +GNONE#; 6000 N !\n"
                     " FUNCTION GB 298.15 +GA#; 6000 N !\n PHASE LIQUID % 1 1 !\n CONSTITUENT LIQUID :AL: !\n"
                     " PARAMETER G(LIQUID,AL;0) 298.15 +GB#; 6000 N !\n"
                     " PARAMETER TC(LIQUID,AL;0) 298.15 +1; 600 Y ; 6000 N !\n");
  // The number before each colon is the line of the command. Only GA is reported for GNONE; GB and
  // the parameter that reach it through GA are left out without a message of their own. The empty
  // expression is the one between "600 Y" and the next semicolon.
  EXPECT_EQ(said(c->forms.errors), "2: function GA uses the function GNONE, which the database does not define\n"
                                   "7: parameter TC(LIQUID,AL;0) cannot be typeset: an empty expression\n");
  // The two are G and TC, the latter for its empty range.
  EXPECT_EQ(c->forms.leftparameters.size(), 2u); // G reaches GA through GB
  // GA and GB: a function that depends on one left out goes with it.
  EXPECT_EQ(c->forms.leftfunctions.size(), 2u);
  const auto bad = own(" ELEMENT AL FCC_A1 1 2 3 !\n PHASE LIQUID % 1 1 !\n CONSTITUENT LIQUID :AL: !\n"
                       " PARAMETER G(LIQUID,AL;0) 298.15 +3*T+(; 6000 N !\n");
  // The open bracket has nothing after it. Such a fault goes to syntax rather than to the error
  // list, and the test must stop here if it is unset, because the next check dereferences it.
  ASSERT_TRUE(bad->forms.syntax);
  EXPECT_EQ(bad->forms.syntax->text, "parameter G(LIQUID,AL;0): a malformed expression: the expression ends where a "
                                     "number or a name was expected");
}

TEST(Assess, ReferenceListsOfLines) {
  const auto c = own(" ELEMENT AL FCC_A1 1 2 3 !\n PHASE LIQUID % 1 1 !\n CONSTITUENT LIQUID :AL: !\n"
                     " PARAMETER G(LIQUID,AL;0) 298.15 +1; 6000 N A00201-0 !\n"
                     " LIST_OF_REFERENCES\n REF1 SGTE database\n REF2 Andersson and Sundman (1987)\n"
                     "A00201-0    unary                A.T. Dinsdale,\n"
                     "                                   SGTE Data of pure elements $ a comment\n"
                     " NUMBER  SOURCE\n  ! \n");
  const assessment::Assessment a = assess(*c);
  ASSERT_EQ(a.references.size(), 3u);
  EXPECT_EQ(a.references[0].key, "REF1");
  EXPECT_EQ(a.references[0].text, "SGTE database");
  EXPECT_EQ(a.references[2].key, "A00201-0");
  EXPECT_EQ(a.references[2].text, "unary A.T. Dinsdale, SGTE Data of pure elements");
  EXPECT_EQ(a.references[0].line, 6);
  EXPECT_EQ(a.references[1].line, 7);
  EXPECT_EQ(a.references[2].line, 8);
}

// A key that a text before it names is not taken for the key's own line.
TEST(Assess, ReferenceLinesSkipQuotedTexts) {
  const auto c = own(" ELEMENT AL FCC_A1 1 2 3 !\n PHASE LIQUID % 1 1 !\n CONSTITUENT LIQUID :AL: !\n"
                     " PARAMETER G(LIQUID,AL;0) 298.15 +1; 6000 N REF2 !\n"
                     " LIST_OF_REFERENCES\n REF1 'as in\n REF2 too'\n\n REF2 'the second' !\n");
  const assessment::Assessment a = assess(*c);
  ASSERT_EQ(a.references.size(), 2u);
  EXPECT_EQ(a.references[0].line, 6);
  EXPECT_EQ(a.references[1].key, "REF2");
  EXPECT_EQ(a.references[1].line, 9);
}

// A reference list that is not well formed loses no text without a note:
// each entry keeps the texts that belong to it, and what is out of form is
// noted with its line.
TEST(Assess, ReferenceListsNotWellFormed) {
  using Entries = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* list; // after "LIST_OF_REFERENCES" on line 1
    Entries entries;
    std::vector<const char*> notes;
  };
  const Case cases[] = {
      {"\n R1 'First author, Journal,'\n    rest of the text'\n R2 'Second text'\n",
       {{"R1", "First author, Journal,' rest of the text"}, {"R2", "Second text"}},
       {"2: reference R1: the quote at line 2, column 28 does not end its text, which is taken to the quote at line "
        "3, column 21"}},
      {"\n REF0 'This Work\n PUR1 'PURE1 - SGTE,\n      Calphad 15.'\n",
       {{"REF0", "This Work"}, {"PUR1", "PURE1 - SGTE, Calphad 15."}},
       {"2: reference REF0: its quote does not close; its text is taken to the end of its line"}},
      {"\n 91DIN 'Dinsdale'\n 10HAL 'Hallstedt,\n   Calphad 34.\n",
       {{"91DIN", "Dinsdale"}, {"10HAL", "Hallstedt, Calphad 34."}},
       {"3: reference 10HAL: its quote does not close; its text is taken to the end of the list"}},
      {"\n A 'McKinnon (1993)'.\n B 'y'\n",
       {{"A", "McKinnon (1993)."}, {"B", "y"}},
       {"2: reference A: text outside quotes after the quote at line 2, column 20, kept with its text: ."}},
      {"\n 90DIN  90Din 'Data'\n",
       {{"90DIN", "90Din Data"}},
       {"2: reference 90DIN: text outside quotes, kept with its text: 90Din"}},
      {"\n NUMBER SOURCE\n REF1\n   1 'PURE4'\n", {{"REF1", ""}, {"1", "PURE4"}}, {"3: reference REF1 has no text"}},
      {"\n A 'x' 'y'\n B 'z' C 'w'\n",
       {{"A", "x y"}, {"B", "z"}, {"C", "w"}},
       {"2: reference list: a text without a key, kept with that of A: y"}},
      {"\n A1 text of A1\n B1\n C1 text of C1\n     continued\n", // no quotes: an entry a line
       {{"A1", "text of A1 B1"}, {"C1", "text of C1 continued"}},
       {}},
      {"\n A 'x'\n B without quotes\n",
       {{"A", "x"}, {"B", "without quotes"}},
       {"3: reference B: text outside quotes, taken for its text: without quotes"}},
  };
  for (const Case& c : cases) {
    std::optional<Report> error;
    const Database db = readdatabase(std::string(" LIST_OF_REFERENCES") + c.list + " !\n", error);
    ASSERT_FALSE(error) << error->text;
    EXPECT_EQ(db.references, c.entries) << c.list;
    const std::string notes = said(db.refnotes);
    for (const char* want : c.notes)
      EXPECT_NE(notes.find(want), std::string::npos) << want << "\n" << notes;
    EXPECT_EQ(db.refnotes.size(), c.notes.size()) << notes;
  }
}

// A magnetic model given to "@" reaches both styles: the listing's
// magnetic lines and the journal's phase.
TEST(Assess, AMagneticModelForEveryPhaseOfItsCodeInBothStyles) {
  const std::string text = " ELEMENT AL FCC_A1 1 2 3 !\n ELEMENT FE BCC_A2 1 2 3 !\n"
                           " PHASE BCC_A2 %B 2 1 3 !\n CONSTITUENT BCC_A2 :AL,FE:VA: !\n"
                           " TYPE_DEFINITION B GES A_P_D @ MAGNETIC -1.0 0.4 !\n"
                           " PARAMETER G(BCC_A2,FE:VA;0) 298.15 +1; 6000 N !\n"
                           " PARAMETER TC(BCC_A2,FE:VA;0) 298.15 +1043; 6000 N !\n";
  const test::Prepared p = test::prepared(text);
  ASSERT_EQ(p.verdict.kind, Verdict::Complete) << said(p.verdict.reports);
  EXPECT_NE(p.listing.find(" BCC_A2\n                           EXCESS MODEL IS REDLICH-KISTER_MUGGIANU\n"
                           "                      ADDITIONAL CONTRIBUTION FROM MAGNETIC ORDERING\n"
                           "       ANTIFERROMAGNETIC FACTOR -1.0  STRUCTURE FACTOR 0.4\n"),
            std::string::npos)
      << p.listing;
  const auto c = own(text);
  assessment::Assessment a = assess(*c);
  ChosenPhases phases(*c);
  assessment::Phase ph;
  ASSERT_TRUE(phases.next(ph));
  EXPECT_TRUE(ph.magnetic);
  EXPECT_EQ(ph.aff, "-1.0");
  EXPECT_EQ(ph.structure, "0.4");
}

TEST(Assess, JournalRunsTakeNoListingForms) {
  // What a listing cannot hold stops a classic run; the journal typesets it.
  Request journal;
  journal.use = Request::Use::Journal;
  Verdict v;
  const auto c = select(kOwn, "x.tdb", journal, v);
  ASSERT_TRUE(c);
  EXPECT_EQ(v.kind, Verdict::Complete) << said(v.reports);
  Verdict classic;
  EXPECT_FALSE(select(kOwn, "x.tdb", Request{}, classic));
  EXPECT_EQ(classic.kind, Verdict::Stopped);
}

// Each table of parameters has a Ref. column when one of its own rows
// gives a key: table 1 (Gibbs energies and magnetic quantities) and the
// other kinds' table apart.
TEST(Assess, KeyedByTheTableOfTheParameterThatGivesTheKey) {
  const std::string head =
      " ELEMENT AL FCC_A1 26.98 4577.3 28.32 !\n PHASE LIQUID % 1 1 !\n CONSTITUENT LIQUID :AL: !\n";
  const struct {
    const char* parameters;
    bool keyed, otherkeyed;
  } cases[] = {
      {" PARAMETER G(LIQUID,AL;0) 298.15 +1; 6000 N !\n PARAMETER V0(LIQUID,AL;0) 298.15 +1E-5; 6000 N R1 !\n", false,
       true},
      {" PARAMETER TC(LIQUID,AL;0) 298.15 +1; 6000 N R1 !\n PARAMETER V0(LIQUID,AL;0) 298.15 +1E-5; 6000 N !\n", true,
       false},
      {" PARAMETER GD(LIQUID,AL;0) 298.15 +1; 6000 N R1 !\n PARAMETER THETA(LIQUID,AL;0) 298.15 +1; 6000 N R2 !\n",
       true, true},
  };
  for (const auto& k : cases) {
    const auto c = own(head + k.parameters);
    const assessment::Assessment a = assess(*c);
    EXPECT_EQ(a.keyed, k.keyed) << k.parameters;
    EXPECT_EQ(a.otherkeyed, k.otherkeyed) << k.parameters;
  }
}

} // namespace
} // namespace vellum::tdb
