/*
 * Feeds small database texts to readdatabase and checks what comes back: functions, species,
 * phases and parameters in the Database, remarks on odd spellings in its notes, and a fault that
 * stops the reading in an optional Report. Tests of readable text assert that the Report is empty
 * before they look at the Database; the last test wants it filled and ignores the Database. Notes
 * carry line numbers, so a command added or moved inside a test's text shifts the numbers expected
 * after it. Two tests go below readdatabase: one calls namelist on a bare Database, the other
 * gives readranges a Statement built by hand and compares two ways of reading it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <streambuf>
#include <vector>

#include "tdb/database.hpp"
#include "tdb/statements.hpp"

namespace vellum::tdb {

namespace {

// The caller owns the optional and must test it after each call: a syntax error comes back through
// it, not as an exception or a return value.
Database read(const std::string& text, std::optional<Report>& error) {
  return readdatabase(text, error);
}

// A range's list of names is kept once for each list: the list given back
// holds what a plain copy holds, in its order, and an equal list (built
// anew) is given the same storage; another order or another name is a
// list of its own.
TEST(Database, NameListsKeptOnceHoldWhatTheyWereGiven) {
  Database db;
  const std::string* a = db.names.intern("GHSERAL");
  const std::string* b = db.names.intern("GHSERZN");
  // Four lists over the same two pointers: ab and again are equal but lie in different storage, ba
  // differs only in order, and one is the beginning of ab.
  const std::vector<const std::string*> ab{a, b}, again{a, b}, ba{b, a}, one{a};
  const auto kept = db.namelist(ab);
  // The size comes first because the three-iterator std::equal below takes its length from kept
  // alone and would run past the end of ab if kept were longer. What it compares are the pointers,
  // not the spelled names.
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_TRUE(std::equal(kept.begin(), kept.end(), ab.begin()));
  EXPECT_NE(kept.data(), ab.data()); // a copy, not the caller's room
  EXPECT_EQ(db.namelist(again).data(), kept.data());
  const auto other = db.namelist(ba);
  EXPECT_NE(other.data(), kept.data());
  EXPECT_TRUE(std::equal(other.begin(), other.end(), ba.begin()));
  // A list that is only the beginning of one already kept must come back with its own length, 1,
  // and not as the longer list.
  EXPECT_EQ(db.namelist(one).size(), 1u);
  EXPECT_EQ(db.namelist(one)[0], a);
  EXPECT_TRUE(db.namelist({}).empty());
}

// Limits are checked in two forms: the word as written and the listing's form with at least two
// decimals, so 300 becomes 300.00 while 933.473 keeps its three. A range stores only its upper
// limit; the lower one is def.low for the first range and the previous range's high for the
// others.
TEST(Database, RangesLimitsAndFlags) {
  std::optional<Report> error;
  const Database db = read(" TEMP-LIM 300 5000 !\n"
                           " FUNCTION A 298.15 +1; 700 Y +2; 933.473 Y\n +3; 6000 N REF1 !\n"
                           " FUNCTION B ,, +1; ,, N !\n"
                           " FUNCTION C +1; 6000 N !\n"
                           " FUNCTION D 298.15 +1; 700 +2; 900 !\n"
                           " FUNCTION E 298.15 +1; 6000 N17WANA !\n"
                           " FUNCTION A 1 +9; 2 N !\n",
                           error);
  ASSERT_FALSE(error) << error->text;
  // Six FUNCTION commands give five functions, since A comes twice. The first A stands: it has
  // three ranges below, where the later one has a single range.
  ASSERT_EQ(db.functions.size(), 5u);
  const Function& a = db.functions[0];
  ASSERT_EQ(a.def.ranges.size(), 3u);
  EXPECT_EQ(a.def.low->decimal.listinglimit(), "298.15");
  EXPECT_EQ(a.def.ranges[1].high->decimal.listinglimit(), "933.473");
  EXPECT_EQ(a.def.ranges[0].high->word, "700"); // as written, with its value beside it
  EXPECT_EQ(a.def.ranges[0].high->value, 700);
  EXPECT_EQ(a.def.ranges[2].expr(), "+3");
  EXPECT_EQ(a.def.ranges[2].line, 3);
  const Function& b = db.functions[1]; // ",," takes the limits of TEMP-LIM
  EXPECT_EQ(b.def.low->decimal.listinglimit(), "300.00");
  EXPECT_EQ(b.def.low->word, "300");
  EXPECT_EQ(b.def.ranges[0].high->decimal.listinglimit(), "5000.00");
  EXPECT_EQ(db.functions[2].def.low->decimal.listinglimit(), "300.00"); // low left out
  ASSERT_EQ(db.functions[3].def.ranges.size(), 2u);                     // missing Y read as Y, missing N as N
  EXPECT_EQ(db.functions[4].def.ranges.size(), 1u);
  int flags = 0, again = 0;
  for (const Report& n : db.notes) {
    // Each find adds 0 or 1, so both totals count notes that contain the phrase, whatever else the
    // notes say.
    flags += n.text.find("read as") != std::string::npos;
    again += n.text.find("defined again") != std::string::npos;
  }
  EXPECT_EQ(flags, 2);
  EXPECT_EQ(again, 1);

  // Any number of ranges, in order; the last one without N read as N.
  std::string many = " FUNCTION M 298.15";
  // Builds "+1; 301 Y +2; 302 Y" and so on up to "+12; 312", which has no flag after it. Range i
  // counted from 0 therefore holds the expression i + 1 and the limit 301 + i, from 301.00 to
  // 312.00.
  for (int i = 1; i <= 12; ++i)
    many += " +" + std::to_string(i) + "; " + std::to_string(300 + i) + (i < 12 ? " Y" : "");
  const Database m = read(many + " !\n", error);
  ASSERT_FALSE(error) << error->text;
  const Ranged& r = m.functions[0].def;
  ASSERT_EQ(r.ranges.size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(r.ranges[i].expr(), "+" + std::to_string(i + 1));
    EXPECT_EQ(r.ranges[i].high->decimal.listinglimit(), std::to_string(301 + i) + ".00");
  }
  // Exactly one note: the eleven written Y flags must raise none, and only the missing N is told.
  ASSERT_EQ(m.notes.size(), 1u);
  EXPECT_NE(m.notes[0].text.find("no N after the last limit"), std::string::npos);
}

// The positions checked below follow the order of commands in this text. Decorations must not
// reach the stored names: LIQUID:L is kept as LIQUID, and FE% in a constituent list as FE.
TEST(Database, PhasesConstituentsParametersAndTypes) {
  std::optional<Report> error;
  const Database db = read(" ELEMENT AL FCC_A1 1 2 3 !\n ELEMENT FE BCC_A2 1 2 3 !\n"
                           " SPECIES AL2FE AL2FE1 !\n SPECIES FE+2 FE/+2 !\n"
                           " PHASE LIQUID:L % 1 1.0 !\n CONSTITUENT LIQUID:L :AL,FE%,AL2FE: !\n"
                           " PHASE B2 %& 3 .5 .5 3 !\n CONSTITUENT B2 :AL FE:AL,FE:VA: !\n"
                           " TYPE_DEFINITION & GES A_P_D B2 DIS_PART BCC,,,!\n"
                           " TYPE_DEFINITION - GES A_P_D B2 MAGNETIC -1.0 0.4 !\n"
                           " PHASE X % 0.35 0.37 0.28 !\n"
                           " PAR G(LIQUID,AL,FE) 298.15 +1; 6000 N !\n"
                           " PARAMETER BM(B2,FE:*:VA;1) 298.15 +2; 6000 N !\n"
                           " PARAMETER MQ(B2&FE,FE:FE:VA;0) 298.15 +3; 6000 N !\n"
                           " PARAMETER G(LIQUID,AL,FE;0) 298.15 +4; 6000 N !\n"
                           " TYPE_DEFINITION Y IF (X) THEN ... !\n",
                           error);
  ASSERT_FALSE(error) << error->text;
  ASSERT_EQ(db.species.size(), 2u);
  EXPECT_EQ(db.species[0].formula.size(), 2u);
  // The charge is what follows the slash in the formula FE/+2, not the +2 that is part of the
  // species name.
  EXPECT_EQ(db.species[1].charge, "+2");
  ASSERT_EQ(db.phases.size(), 3u);
  EXPECT_EQ(db.phases[0].name, "LIQUID");
  EXPECT_EQ(db.phases[0].constituents, (std::vector<std::vector<std::string>>{{"AL", "FE", "AL2FE"}}));
  EXPECT_EQ(db.phases[1].constituents.size(), 3u);
  // A blank separates constituents as a comma does: ":AL FE:" gives the same sublattice as
  // ":AL,FE:".
  EXPECT_EQ(db.phases[1].constituents[0], (std::vector<std::string>{"AL", "FE"}));
  EXPECT_EQ(db.phases[1].dispart, "BCC");
  // The magnetic definition has the code "-", which the PHASE of B2 does not list. Naming the
  // phase in the definition is enough to amend it.
  EXPECT_TRUE(db.phases[1].magnetic);
  EXPECT_EQ(db.phases[1].aff, "-1.0");
  EXPECT_EQ(db.phases[2].sites.size(), 3u); // no sublattice count: the numbers are the sites
  ASSERT_EQ(db.parameters.size(), 3u);      // the second G(LIQUID,AL,FE;0) is a duplicate
  // G(LIQUID,AL,FE) is written without an order and takes 0. That makes the later
  // G(LIQUID,AL,FE;0) its duplicate, so the +4 is left out.
  EXPECT_EQ(*db.parameters[0].order, "0");
  EXPECT_TRUE(db.parameters[0].interaction());
  // The identifier is stored under one spelling, BMAGN for the short BM, so code that looks for it
  // must use the long form.
  EXPECT_EQ(*db.parameters[1].ident, "BMAGN");
  EXPECT_EQ(*db.parameters[1].array, "FE:*:VA");
  EXPECT_TRUE(db.parameters[2].mobility);
  std::string notes;
  for (const Report& n : db.notes)
    notes += n.text + "\n";
  EXPECT_NE(notes.find("site counts"), std::string::npos) << notes;
  EXPECT_NE(notes.find("given again"), std::string::npos) << notes;
  EXPECT_NE(notes.find("is not used"), std::string::npos) << notes;
}

TEST(Database, DialectsOfPublicDatabases) {
  std::optional<Report> error;
  const Database db = read(" ELEMENT AL FCC_A1 1 2 3 !\n ELEMENT NI FCC_A1 1 2 3 !\n"
                           " SPECIES ALNI/NI AL,NI/NI 6 3 3 !\n"
                           // MatCalc's descriptions after ">".
                           " PHASE LIQUID % 1 1.0 > Random substitutional model. >> 6 !\n"
                           " CONSTITUENT LIQUID :AL,NI: > >> 1 !\n"
                           // A sublattice count with a number too many; none at all.
                           " PHASE FCC % 1 1 1 !\n PHASE X % 0.35 0.37 0.28 !\n PHASE Y % 2 1 !\n"
                           " PHASE IONIC_LIQ:Y % 2 1 1 !\n"
                           " PARAMETER G(FCC,AL,NI;0) 298.15 +1; 6000 N !\n"
                           " PARAMETER L(FCC,AL,NI;0) 298.15 +2; 6000 N !\n"
                           " PARAMETER MQ(FCC&AL,NI;0) 298.15 +3; 6000 N !\n"
                           " PARAMETER MQ(FCC&NI,NI;0) 298.15 +4; 6000 N !\n"
                           " PARAMETER MQ&NI(FCC,NI;0) 298.15 +5; 6000 N !\n"
                           " PARAMETER SE(GP_MAT) 273.00 +0.1; 6000.00 N\n REF:0 !\n"
                           " PARAMETER SE(GP_MAT2) 273.00 +0.2; 6000.00 N !\n"
                           " PARAMETER G(FCC,AL;0) 298.15 +1; 500 Y +2; 400 N !\n"
                           " PARAMETER G(FCC,NI;0) 298.15 +1; 6000.00.00 N !\n",
                           error);
  ASSERT_FALSE(error) << error->text;
  EXPECT_TRUE(db.species[0].quadruplet);
  ASSERT_EQ(db.phases.size(), 5u);
  // Nothing after ">" may count as data: the 6 in the description is no site number, and the 1
  // after the constituent list is no constituent.
  EXPECT_EQ(db.phases[0].sites.size(), 1u);
  EXPECT_EQ(db.phases[0].constituents, (std::vector<std::vector<std::string>>{{"AL", "NI"}}));
  EXPECT_EQ(db.phases[1].sites.size(), 1u); // one sublattice of 1 site
  EXPECT_EQ(db.phases[2].sites.size(), 3u); // not whole: the numbers are the sites
  EXPECT_EQ(db.phases[3].sites.size(), 2u); // too few follow the 2
  // The suffix :Y sets the ionic flag and is then cut from the name, as the next check shows.
  EXPECT_TRUE(db.phases[4].ionic);
  EXPECT_EQ(db.phases[4].name, "IONIC_LIQ");
  // G(FCC,AL,NI;0) is the L it repeats; the two MQ&NI are one mobility.
  ASSERT_EQ(db.parameters.size(), 5u);
  EXPECT_EQ(describe(db.parameters[0]), "L(FCC,AL,NI;0)");
  EXPECT_EQ(describe(db.parameters[1]), "MQ(FCC&AL,NI;0)");
  EXPECT_EQ(describe(db.parameters[2]), "MQ(FCC&NI,NI;0)");
  EXPECT_TRUE(db.parameters[2].mobility);
  // The two SE parameters have a phase but no constituents. They are counted here instead of being
  // stored, and share one note at the line of the first.
  EXPECT_EQ(db.noarray, 2u);
  // The second point and what follows it are dropped, with a note. Limit::of is stricter: it gives
  // the same word no value.
  EXPECT_EQ(db.parameters[4].def.ranges[0].high->decimal.listinglimit(), "6000.00");
  std::string notes;
  for (const Report& n : db.notes)
    notes += std::to_string(n.line) + ": " + n.text + "\n";
  for (const char* want :
       {"3: species ALNI/NI is a quadruplet", "6: phase FCC: 1 number after the site counts",
        "11: parameter L(FCC,AL,NI;0) given again", "14: parameter MQ(FCC&NI,NI;0) given again",
        "18: the range from 500.00 to 400.00 K does not increase", "19: the limit 6000.00.00 read as 6000.00",
        "15: 2 parameters without a constituent array (SE(GP_MAT) ...) left out"})
    EXPECT_NE(notes.find(want), std::string::npos) << want << "\n" << notes;
}

// A type definition for "@" amends every phase whose PHASE lists its code,
// whether it comes before or after those phases.
TEST(Database, TypeDefinitionsForEveryPhaseOfTheirCode) {
  struct Case {
    const char* definition;
    bool fcc, bcc, liquid; // magnetic
    const char* note;      // in the notes, or "" for none on line 1
  };
  // A code is one character of the list after the phase name. F is in %F and in %FX, so it reaches
  // FCC_A1 and LIQUID; B reaches BCC_A2 alone; Q is in no list.
  const Case cases[] = {
      {" TYPE_DEFINITION F GES A_P_D @ MAGNETIC -3.0 0.28 !\n", true, false, true, ""},
      {" TYPE_DEF B GES AMEND_PHASE_DESCRIPTION @ MAGNETIC -1 0.4 !\n", false, true, false, ""},
      {" TYPE-DEF B GES AMEND_PHASE @ MAGNETIC -1 0.4 !\n", false, true, false, ""},
      {" TYPE_DEFINITION F GES AMENED_PHASE_DESCRIPTION @ MAGNETIC 0 0.28 !\n", true, false, true,
       "1: type definition F: AMENED_PHASE_DESCRIPTION read as AMEND_PHASE_DESCRIPTION"},
      {" TYPE_DEFINITION F GES AMEND_PHASE_DEF @ MAGNETIC -3.0 0.28 !\n", false, false, false,
       "1: type definition F: the keyword AMEND_PHASE_DEF after GES is not AMEND_PHASE_DESCRIPTION; not used"},
      {" TYPE_DEFINITION Q GES A_P_D @ MAGNETIC -3.0 0.28 !\n", false, false, false,
       "1: type definition Q: no PHASE lists its type code; not used"},
  };
  const std::string phases = " PHASE FCC_A1 %F 2 1 1 !\n PHASE BCC_A2 %B 2 1 3 !\n PHASE LIQUID %FX 1 1 !\n";
  for (const Case& c : cases)
    for (const bool before : {true, false}) {
      std::optional<Report> error;
      // The PHASE commands keep their order among themselves in both texts, so the indexes 0, 1
      // and 2 below name the same phases either way.
      const Database db = read(before ? c.definition + phases : phases + c.definition, error);
      ASSERT_FALSE(error) << error->text;
      ASSERT_EQ(db.phases.size(), 3u);
      EXPECT_EQ(db.phases[0].magnetic, c.fcc) << c.definition;
      EXPECT_EQ(db.phases[1].magnetic, c.bcc) << c.definition;
      EXPECT_EQ(db.phases[2].magnetic, c.liquid) << c.definition;
      if (c.fcc) {
        EXPECT_EQ(db.phases[0].structure, "0.28");
      }
      std::string notes;
      for (const Report& n : db.notes)
        notes += std::to_string(n.line) + ": " + n.text + "\n";
      if (*c.note && before) {
        EXPECT_NE(notes.find(c.note), std::string::npos) << c.definition << notes;
      } else if (!*c.note) {
        EXPECT_EQ(notes.find("type definition"), std::string::npos) << c.definition << notes;
      }
    }
}

// The reference key after the last range; text there that is no key is
// noted with its line, never taken for the key.
TEST(Database, TextAfterTheLastRange) {
  struct Case {
    const char* tail; // after "PARAMETER G(L,AL;0) 298.15 +1;"
    const char* key;
    const char* note; // "" for none
  };
  const Case cases[] = {
      {" 6000 N REF1 !", "REF1", ""},
      {" 6000 N !", "", ""},
      {" 6000 N ; 6000.00 N REF:pov14 !", "pov14",
       "1: text after the last range that is no reference key ignored: ; 6000.00 N"},
      {" 6000 N\n ; 6000.00  N\nREF:POV14 !", "POV14",
       "2: text after the last range that is no reference key ignored: ; 6000.00 N"},
      {" 6000 N REF:TEST KOZE10 !", "TEST", "1: text after the last range that is no reference key ignored: KOZE10"},
      // Keys keep their capitals, after an "N" in any case and a comment.
      {" 6000 N 08Sun !", "08Sun", ""},
      {" 6000.0 n 08Sun\n !", "08Sun", ""},
      {" 6000 N $ the Sun\n 08Sun !", "08Sun", ""},
      {" 6000 N ref: !", "ref:", ""},
      {" 6000 N ; 6000 !", "", "1: text after the last range that is no reference key ignored: ; 6000"},
      {" 6000 99DUP !", "99DUP", ""},
      {" 6000 N  5783!", "5783", ""},
      {" 6000 N REF 68 !", "REF", "1: text after the last range that is no reference key ignored: 68"},
      {",,,   N 01DUP !", "01DUP", ""},
  };
  for (const Case& c : cases) {
    std::optional<Report> error;
    // The text stops right after the semicolon, so each tail starts with the upper limit. The
    // phase L is never declared, and the parameter is still read.
    const Database db = read(std::string(" PARAMETER G(L,AL;0) 298.15 +1;") + c.tail + "\n", error);
    ASSERT_FALSE(error) << error->text;
    ASSERT_EQ(db.parameters.size(), 1u);
    // ref is null when the command has no key; the empty string stands for that in the table.
    EXPECT_EQ(db.parameters[0].ref ? *db.parameters[0].ref : "", c.key) << c.tail;
    std::string notes;
    // Other notes, such as one on a missing N in "6000 99DUP", are passed over. No separator is
    // added between notes, so a second one on reference keys would break the equality below.
    for (const Report& n : db.notes)
      if (n.text.find("reference key") != std::string::npos)
        notes += std::to_string(n.line) + ": " + n.text;
    EXPECT_EQ(notes, c.note) << c.tail;
  }
}

// The commonest definition, one range between limits written as numbers,
// takes a reading of its own: whatever it takes, it reads as the general
// reading does (the limits, each expression and its line, where the
// reference begins, the notes), and it takes no other definition.
TEST(Database, OneRangeReadsAsTheGeneralReading) {
  struct Case {
    const char* body; // after the name; "|" where a line of the command begins
    bool one;         // the one-range reading takes it
  };
  const Case cases[] = {
      {"298.15 +1; 6000 N REF1", true},
      {"  298.15  -7976.15+137.093038*T-24.3671976*T*LN(T);   6000.00   N  REF:AL ", true},
      {"300 +1 ; 6000 N", true},
      {"298.15 +1;6000 N", true},
      {"298.15 +1; 6000 NREF", true},
      {"298.15 +1; 6000 N", true},
      {"0.5 -2.5E+03*T; 1E4 N 91DIN", true},
      {"298.15|+1+2*T|+3*T**2; 6000 N R", true},
      {"298.15 +1+2*T;|6000|N|R", true},
      {"298.15 +1; 700 Y +2; 6000 N", false},
      {"298.15 +1; 700 Y|+2; 933.47 Y +3; 6000 N REF", false},
      {"298.15 +1; 6000 Y +2", false},
      {",, +1; ,, N", false},
      {"298.15 +1; ,, N", false},
      {",,, +1; 6000 N", false},
      {"+1; 6000 N", false},
      {"298.15 +1; 6000", false},
      {"298.15 +1; 6000 REF", false},
      {"298.15 +1; 6000.00.00 N", false},
      {"298.15 ; 6000 N", false},
      {"298.15 +1 6000 N", false},
      {"298.15 +1; N", false},
  };
  for (const Case& c : cases) {
    Statement st;
    st.line = 10;
    for (const char* p = c.body; *p; ++p) {
      // The offset is taken before the blank is appended, so it is the place of the blank itself.
      // "298.15|+1+2*T|+3*T**2" gives breaks at 6 and 13, and the text after them counts as the
      // second and third line of the command.
      if (*p == '|')
        st.breaks.push_back(st.body.size());
      st.body += *p == '|' ? ' ' : *p;
    }
    // Each reading gets a Database of its own, because both may add notes, and the counts are
    // compared at the end.
    Database fastdb, generaldb;
    Ranged fast, general;
    std::size_t fastend = 0, generalend = 0;
    // With true, readranges tries only the one-range reading and returns false for a body it does
    // not take. With false it reads generally, and must accept each body of the table, even those
    // with odd limits or missing flags.
    const bool took = readranges(st, fastdb, true, fast, fastend);
    ASSERT_TRUE(readranges(st, generaldb, false, general, generalend)) << c.body;
    ASSERT_EQ(took, c.one) << c.body;
    // A refused body leaves nothing to compare: the general reading handles it, and fast and
    // fastend are not looked at.
    if (!took)
      continue;
    // Without this, two ends of npos would count as equal although neither gives a place where the
    // reference begins.
    ASSERT_NE(generalend, std::string::npos) << c.body;
    EXPECT_EQ(fastend, generalend) << c.body;
    ASSERT_TRUE(fast.low && general.low) << c.body;
    EXPECT_EQ(fast.low->decimal.listinglimit(), general.low->decimal.listinglimit()) << c.body;
    ASSERT_EQ(fast.ranges.size(), general.ranges.size()) << c.body;
    for (std::size_t i = 0; i < fast.ranges.size(); ++i) {
      EXPECT_EQ(fast.ranges[i].expr(), general.ranges[i].expr()) << c.body;
      EXPECT_EQ(fast.ranges[i].line, general.ranges[i].line) << c.body;
      ASSERT_TRUE(fast.ranges[i].high && general.ranges[i].high) << c.body;
      EXPECT_EQ(fast.ranges[i].high->decimal.listinglimit(), general.ranges[i].high->decimal.listinglimit()) << c.body;
    }
    EXPECT_EQ(fastdb.notes.size(), generaldb.notes.size()) << c.body;
  }
}

TEST(Database, SyntaxErrorsStopWithTheirLine) {
  struct Case {
    std::string text;
    int line;
    const char* what;
  };
  const Case cases[] = {
      {" ELEMENT AL A !\n PARAMETER G(X,AL;0) 298.15 +1 6000 N !\n", 2, "no \";\""},
      {" ELEMENT AL FCC_A1 1 2 3\n ELEMENT ZN HCP_ZN 1 2 3 !\n", 2,
       "the command of line 1 has no \"!\" before this ELEMENT"},
      {" ELEMENT AL !\n", 1, "without its reference phase"},
      {" FUNCTION F 298.15 +1000; abc N !\n", 1, "the limit ABC is not a number"},
      {" FUNCTION F 298.15 +1000; 6000 Y\n +2; 1.2.3e N !\n", 2, "the limit 1.2.3E is not a number"},
      {" DEF X !\n", 1, "ambiguous"},
      {" PHASE X % 2 1 1 !\n CONSTITUENT X :A: !\n", 2, "constituent lists"},
      {" CONSTITUENT Y :A: !\n", 1, "no PHASE"},
      {" PARAMETER G X 298.15 +1; 6000 N !\n", 1, "phase,constituents"},
  };
  for (const Case& c : cases) {
    std::optional<Report> error;
    read(c.text, error);
    // An ASSERT, since the two checks below dereference the optional and cannot run when the text
    // was read without an error.
    ASSERT_TRUE(error) << c.text;
    EXPECT_EQ(error->line, c.line) << c.text;
    EXPECT_NE(error->text.find(c.what), std::string::npos) << error->text;
  }
}

} // namespace
} // namespace vellum::tdb
