#include "expressions/grammar.hpp"

#include <gtest/gtest.h>

#include <string>

#include "expressions/formula.hpp"
#include "journal/notation.hpp"
#include "tdb/expression.hpp"

namespace vellum::expressions {
namespace {

// Every reader of an expression is the one grammar with a sink of its own:
// what the grammar cannot read, each says in the same words, and each
// nests as deep as the others.
TEST(Grammar, EveryReaderSaysAMalformedExpressionInOneWording) {
  const std::string deepest = std::string(kNesting, '(') + "T" + std::string(kNesting, ')');
  const std::string deeper = "(" + deepest + ")";
  struct Case {
    std::string in;
    const char* why; // empty: it reads
  };
  const Case cases[] = {
      {"+(3*T", "a \"(\" that no \")\" closes"},
      {"T+", "the expression ends where a number or a name was expected"},
      {"T)", "a \")\" that no \"(\" opens"},
      {"T;", "\";\" where a sign was expected"},
      {"+*T", "\"*\" where a number or a name was expected"},
      {"3T", "a malformed number \"3T\""},
      {"1.2.3", "a malformed number \"1.2.\""},
      {"+.*T", "a point without digits"},
      {"T**2**3", "\"**\" after a power"},
      {deeper, "an expression nested too deeply"},
      {deepest, ""},
      {"+ 3 * T # - G HSERAL\r\n", ""},
  };
  Formula names;
  journal::Typesetter typeset;
  for (const Case& c : cases) {
    const tdb::Expression terms = tdb::Expression::parse(c.in);
    names.read(c.in);
    const bool typesets = typeset.read(c.in);
    if (*c.why == '\0') {
      EXPECT_TRUE(terms.ok()) << c.in << ": " << terms.error();
      EXPECT_TRUE(names.ok()) << c.in << ": " << names.error();
      EXPECT_TRUE(typesets) << c.in << ": " << typeset.error();
      continue;
    }
    EXPECT_TRUE(terms.malformed()) << c.in;
    EXPECT_EQ(terms.error(), c.why) << c.in;
    EXPECT_EQ(names.error(), c.why) << c.in;
    EXPECT_FALSE(typesets) << c.in;
    EXPECT_EQ(typeset.error(), c.why) << c.in;
  }
}

} // namespace
} // namespace vellum::expressions
