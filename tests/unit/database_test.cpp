#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

#include "tdb/database.hpp"
#include "tdb/statements.hpp"

namespace vellum::tdb {
namespace {

TEST(Statements, KeywordsAndAbbreviations) {
  struct Case {
    const char* word;
    Keyword key;
    bool ambiguous;
  };
  const Case cases[] = {
      {"PAR", Keyword::Parameter, false},
      {"PARA", Keyword::Parameter, false},
      {"param", Keyword::Parameter, false},
      {"CONST", Keyword::Constituent, false},
      {"FUN", Keyword::Function, false},
      {"FUNCT", Keyword::Function, false},
      {"TYPE-DEF", Keyword::TypeDefinition, false},
      {"TYPE_DEFINITION", Keyword::TypeDefinition, false},
      {"SPECIE", Keyword::Species, false},
      {"ELEM", Keyword::Element, false},
      {"TEMP-LIM", Keyword::TemperatureLimits, false},
      {"DEFAULT-COM", Keyword::DefaultCommand, false},
      {"LIST-OF-REFERENCE", Keyword::ListOfReferences, false},
      {"ASSESSED_SYSTEM", Keyword::AssessedSystems, false},
      {"DEF", Keyword::Unknown, true}, // DEFINE_SYSTEM_DEFAULT or DEFAULT_COMMAND
      {"PA", Keyword::Unknown, false}, // under three characters
      {"PHASES", Keyword::Unknown, false},
      {"TYPE_DEF_X", Keyword::Unknown, false},
  };
  for (const Case& c : cases) {
    bool ambiguous = false;
    EXPECT_EQ(keyword(c.word, ambiguous), c.key) << c.word;
    EXPECT_EQ(ambiguous, c.ambiguous) << c.word;
  }
}

TEST(Statements, CommandsCommentsLinesAndReferenceText) {
  const Scan s = statements("$ a comment ! with a bang\r\n"
                            " ELEMENT AL FCC_A1 26.98 ! text after the bang\r\n"
                            "\tfun GA 298.15 +1 $ comment inside\n"
                            "   +2; 6000 N !PAR G(L,AL;0) 298.15 +GA#;\n"
                            " 6000 N !\n"
                            " DATABASE_INFO it's from Mey ! text after the bang\n"
                            " PHASE X % 1 1\n");
  ASSERT_EQ(s.statements.size(), 5u);
  EXPECT_EQ(s.statements[0].keyword, Keyword::Element);
  EXPECT_EQ(s.statements[0].line, 2);
  EXPECT_EQ(s.statements[0].body, " AL FCC_A1 26.98 ");
  EXPECT_EQ(s.statements[1].keyword, Keyword::Function);
  EXPECT_EQ(s.statements[1].line, 3);
  EXPECT_EQ(s.statements[1].body, " GA 298.15 +1     +2; 6000 N "); // the comment gone, the line break a blank
  EXPECT_EQ(s.statements[1].lineat(s.statements[1].body.find("+2")), 4);
  EXPECT_EQ(s.statements[2].keyword, Keyword::Parameter); // after "!" on the same line
  EXPECT_EQ(s.statements[2].line, 4);
  // "'" quotes nothing: the "!" ends the database information.
  EXPECT_EQ(s.statements[3].keyword, Keyword::DatabaseInfo);
  EXPECT_EQ(s.statements[3].body, " IT'S FROM MEY ");
  // The file ends inside the PHASE: it is handed on all the same.
  EXPECT_EQ(s.statements[4].keyword, Keyword::Phase);
  EXPECT_TRUE(s.statements[4].unended);
  EXPECT_FALSE(s.statements[3].unended);
  EXPECT_EQ(s.unterminated, 7);
}

TEST(Statements, AByteOrderMarkIsNoPartOfTheFirstWord) {
  const std::string text = "\xEF\xBB\xBF ELEMENT AL FCC_A1 1 2 3 !\n";
  const Scan s = statements(text);
  ASSERT_EQ(s.statements.size(), 1u);
  EXPECT_EQ(s.statements[0].keyword, Keyword::Element);
  // The same from a stream, whose first block may hold less than the mark.
  std::istringstream in(text);
  std::vector<Statement> streamed;
  bool unreadable = false;
  statements(
      in, [&](Statement& st) { streamed.push_back(st); }, unreadable, 2);
  ASSERT_EQ(streamed.size(), 1u);
  EXPECT_EQ(streamed[0].keyword, Keyword::Element);
}

TEST(Statements, ALineThatBeginsAFullKeywordInsideADataCommand) {
  struct Case {
    const char* text;
    int runon; // 0: none
    const char* word;
  };
  const Case cases[] = {
      {" ELEMENT AL FCC_A1 26.98 4577.3 28.32\n ELEMENT ZN HCP_ZN 65.38 5657 41.63 !\n", 2, "ELEMENT"},
      {" FUNCTION F 298.15 +1;\n\n  parameter G(L,AL;0) 298.15 +2; 6000 N !\n", 3, "PARAMETER"},
      // Abbreviations, words inside a line and other commands' bodies do not
      // count.
      {" FUNCTION F 298.15 +1;\n PAR G(L,AL;0) 298.15 +2; 6000 N !\n", 0, ""},
      {" FUNCTION F 298.15 +1; 6000 N PHASE\n +2 !\n", 0, ""},
      {" LIST_OF_REFERENCES\n PHASE diagrams of binary systems\n !\n", 0, ""},
      {" PHASE X % 1 1 !\n $ ELEMENT in a comment\n", 0, ""},
  };
  for (const Case& c : cases) {
    const Scan s = statements(c.text);
    ASSERT_FALSE(s.statements.empty()) << c.text;
    EXPECT_EQ(s.statements[0].runon, c.runon) << c.text;
    EXPECT_EQ(s.statements[0].runonword, c.word) << c.text;
  }
}

TEST(Statements, EveryCharacterOfABodyFoldedAlike) {
  // Every byte but "!" and "$", in runs that start at each offset of a
  // sixteen-byte block: letters capitals, line breaks, returns and tabs
  // blanks, everything else as it stands.
  std::string all;
  for (int c = 1; c < 256; ++c)
    if (c != '!' && c != '$' && c != '\'')
      all += static_cast<char>(c);
  for (std::size_t shift = 0; shift < 16; ++shift) {
    const std::string body = " " + std::string(shift, 'x') + all + "abcdefghijklmnopqrstuvwxyz{`@[" + all;
    const Scan s = statements("ELEMENT" + body + "!");
    ASSERT_EQ(s.statements.size(), 1u) << shift;
    std::string want;
    for (char c : body)
      want += c == '\n' || c == '\r' || c == '\t' ? ' ' : (c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
    EXPECT_EQ(s.statements[0].body, want) << shift;
  }
}

// A stream that gives `good` bytes and then fails.
class Failing : public std::streambuf {
public:
  explicit Failing(std::string good) : good_(std::move(good)) {
    setg(good_.data(), good_.data(), good_.data() + good_.size());
  }

protected:
  int_type underflow() override { throw std::ios_base::failure("read error"); }

private:
  std::string good_;
};

TEST(Statements, AStreamGivesTheStatementsOfItsText) {
  // Commands that cross the edges of the blocks a stream is read in: a
  // long command of many lines, quoted text and comments, then a command
  // the file ends inside of.
  std::string text;
  for (int i = 0; text.size() < 2500000; ++i) {
    text += " FUNCTION F" + std::to_string(i) + " 298.15 +" + std::to_string(i) + "*T; 6000 N ! $ note\r\n";
    if (i % 5000 == 0) {
      text += " PARAMETER G(X,A;0) 298.15 +1";
      // The first longer than a whole block.
      for (int k = 0; k < (i == 0 ? 160000 : 40000); ++k)
        text += "\n +" + std::to_string(k);
      text += "; 6000 N !\n DATABASE_INFO 'a ! b\n $ c' !\n";
    }
  }
  text += " PHASE X % 1 1\n";
  const Scan whole = statements(text);
  Scan streamed;
  std::istringstream in(text);
  bool unreadable = true;
  streamed.unterminated = statements(
      in, [&](Statement& st) { streamed.statements.push_back(std::move(st)); }, unreadable);
  EXPECT_FALSE(unreadable);
  EXPECT_EQ(streamed.unterminated, whole.unterminated);
  EXPECT_GT(whole.unterminated, 0);
  ASSERT_EQ(streamed.statements.size(), whole.statements.size());
  for (std::size_t i = 0; i < whole.statements.size(); ++i) {
    const Statement& a = whole.statements[i];
    const Statement& b = streamed.statements[i];
    ASSERT_TRUE(a.word == b.word && a.body == b.body && a.line == b.line && a.breaks == b.breaks) << "statement " << i;
  }

  Failing bad(" ELEMENT AL FCC_A1 26.98 0 0 !\n ELEMENT CU");
  std::istream failing(&bad);
  int seen = 0;
  statements(
      failing, [&](Statement&) { ++seen; }, unreadable);
  EXPECT_TRUE(unreadable);
}

Database read(const std::string& text, std::optional<Report>& error) {
  return readdatabase(text, error);
}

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
  ASSERT_EQ(db.functions.size(), 5u);
  const Function& a = db.functions[0];
  ASSERT_EQ(a.def.ranges.size(), 3u);
  EXPECT_EQ(a.def.low->limit(), "298.15");
  EXPECT_EQ(a.def.ranges[1].high->limit(), "933.473");
  EXPECT_EQ(a.def.ranges[2].expr(), "+3");
  EXPECT_EQ(a.def.ranges[2].line, 3);
  const Function& b = db.functions[1]; // ",," takes the limits of TEMP-LIM
  EXPECT_EQ(b.def.low->limit(), "300.00");
  EXPECT_EQ(b.def.ranges[0].high->limit(), "5000.00");
  EXPECT_EQ(db.functions[2].def.low->limit(), "300.00"); // low left out
  ASSERT_EQ(db.functions[3].def.ranges.size(), 2u);      // missing Y read as Y, missing N as N
  EXPECT_EQ(db.functions[4].def.ranges.size(), 1u);
  int flags = 0, again = 0;
  for (const Report& n : db.notes) {
    flags += n.text.find("read as") != std::string::npos;
    again += n.text.find("defined again") != std::string::npos;
  }
  EXPECT_EQ(flags, 2);
  EXPECT_EQ(again, 1);

  // Any number of ranges, in order; the last one without N read as N.
  std::string many = " FUNCTION M 298.15";
  for (int i = 1; i <= 12; ++i)
    many += " +" + std::to_string(i) + "; " + std::to_string(300 + i) + (i < 12 ? " Y" : "");
  const Database m = read(many + " !\n", error);
  ASSERT_FALSE(error) << error->text;
  const Ranged& r = m.functions[0].def;
  ASSERT_EQ(r.ranges.size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(r.ranges[i].expr(), "+" + std::to_string(i + 1));
    EXPECT_EQ(r.ranges[i].high->limit(), std::to_string(301 + i) + ".00");
  }
  ASSERT_EQ(m.notes.size(), 1u);
  EXPECT_NE(m.notes[0].text.find("no N after the last limit"), std::string::npos);
}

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
  EXPECT_EQ(db.species[1].charge, "+2");
  ASSERT_EQ(db.phases.size(), 3u);
  EXPECT_EQ(db.phases[0].name, "LIQUID");
  EXPECT_EQ(db.phases[0].constituents, (std::vector<std::vector<std::string>>{{"AL", "FE", "AL2FE"}}));
  EXPECT_EQ(db.phases[1].constituents.size(), 3u);
  EXPECT_EQ(db.phases[1].constituents[0], (std::vector<std::string>{"AL", "FE"}));
  EXPECT_EQ(db.phases[1].dispart, "BCC");
  EXPECT_TRUE(db.phases[1].magnetic);
  EXPECT_EQ(db.phases[1].aff, "-1.0");
  EXPECT_EQ(db.phases[2].sites.size(), 3u); // no sublattice count: the numbers are the sites
  ASSERT_EQ(db.parameters.size(), 3u);      // the second G(LIQUID,AL,FE;0) is a duplicate
  EXPECT_EQ(*db.parameters[0].order, "0");
  EXPECT_TRUE(db.parameters[0].interaction());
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
  EXPECT_EQ(db.phases[0].sites.size(), 1u);
  EXPECT_EQ(db.phases[0].constituents, (std::vector<std::vector<std::string>>{{"AL", "NI"}}));
  EXPECT_EQ(db.phases[1].sites.size(), 1u); // one sublattice of 1 site
  EXPECT_EQ(db.phases[2].sites.size(), 3u); // not whole: the numbers are the sites
  EXPECT_EQ(db.phases[3].sites.size(), 2u); // too few follow the 2
  EXPECT_TRUE(db.phases[4].ionic);
  EXPECT_EQ(db.phases[4].name, "IONIC_LIQ");
  // G(FCC,AL,NI;0) is the L it repeats; the two MQ&NI are one mobility.
  ASSERT_EQ(db.parameters.size(), 5u);
  EXPECT_EQ(describe(db.parameters[0]), "L(FCC,AL,NI;0)");
  EXPECT_EQ(describe(db.parameters[1]), "MQ(FCC&AL,NI;0)");
  EXPECT_EQ(describe(db.parameters[2]), "MQ(FCC&NI,NI;0)");
  EXPECT_TRUE(db.parameters[2].mobility);
  EXPECT_EQ(db.noarray, 2u);
  EXPECT_EQ(db.parameters[4].def.ranges[0].high->limit(), "6000.00");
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
    ASSERT_TRUE(error) << c.text;
    EXPECT_EQ(error->line, c.line) << c.text;
    EXPECT_NE(error->text.find(c.what), std::string::npos) << error->text;
  }
}

} // namespace
} // namespace vellum::tdb
