#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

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

} // namespace
} // namespace vellum::tdb
