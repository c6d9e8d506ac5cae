#include <gtest/gtest.h>

#include "expressions/formula.hpp"
#include "expressions/grammar.hpp"

namespace vellum::expressions {
namespace {

// What the reader tells its sink, as a trace: "+"/"-" a term and its sign,
// "~" a sign turned, "N"/"V" a number or name, "/" before a divisor, "^"
// after a powered factor, "F(" ... ")" a call, "(" ... ")" a group, "**{"
// ... "}" an exponent, "," between arguments.
struct Trace {
  std::string s;
  int args = 0;
  void sumbegin() { s += "["; }
  void sumend() { s += "]"; }
  void termbegin(bool neg) { s += neg ? " -" : " +"; }
  void termflip() { s += "~"; }
  void termend() {}
  void factor(char kind, std::string_view text, bool divides, bool powered) {
    s += divides ? "/" : " ";
    s += kind;
    s += text;
    if (powered)
      s += "^";
  }
  void number(std::string_view t, std::size_t, bool d, bool p) { factor('N', t, d, p); }
  void name(std::string_view t, bool d, bool p) { factor('V', t, d, p); }
  void callbegin(std::string_view t, bool d) { factor('F', t, d, false), s += "("; }
  void callend(bool p) { s += p ? ")^" : ")"; }
  void groupbegin(bool d) { factor('(', "", d, false); }
  void groupend(bool p) { s += p ? ")^" : ")"; }
  void powerbegin(bool neg) { s += neg ? "**{-" : "**{"; }
  void powerend() { s += "}"; }
};

std::string trace(std::string_view expr) {
  Trace t;
  std::string room, error;
  EXPECT_TRUE(readexpression(expr, t, room, error)) << expr << ": " << error;
  return t.s;
}

TEST(Grammar, TellsWhatIsWrittenInItsOrder) {
  const std::pair<const char*, const char*> cases[] = {
      {"+11005.029 -11.841867*T#+7.934E-20*T**7", "[ + N11005.029 - N11.841867 VT + N7.934E-20 VT^**{ N7}]"},
      {"-GHSERAL#/3+LN(P)*T**(-1)", "[ - VGHSERAL/N3 + FLN([ + VP]) VT^**{ ([ - N1])}]"},
      {"+GEIN(300/T,2)**2", "[ + FGEIN([ + N300/VT][ + N2])^**{ N2}]"},
      {"+(1+T)**-2", "[ + ([ + N1 + VT])^**{- N2}]"},
      // Runs of signs fold; a sign after * or / turns the term's.
      {"--3+-T-+-P-2*-T/-P", "[ + N3 - VT + VP - N2~ VT~/VP]"},
      // Blanks and line ends are dropped as in the database, joining what
      // they part.
      {" +1 600*T\r\n -GHSER AL# ", "[ + N1600 VT - VGHSERAL]"},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(trace(in), out) << in;
}

TEST(Formula, NamesTheFunctionsItUsesOnce) {
  Formula f;
  f.read("+GHSERAL-3*GHSERFE+LN(T)*P+GHSERAL/t+GEIN(F1)");
  ASSERT_TRUE(f.ok()) << f.error();
  EXPECT_EQ(f.names(), (std::vector<std::string_view>{"GHSERAL", "GHSERFE", "F1"}));
}

TEST(Formula, MalformedExpressionsSayWhy) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"", "an empty expression"},
      {"   ", "an empty expression"},
      {"+3*T+(", "the expression ends where a number or a name was expected"},
      {"+3*T)", "a \")\" that no \"(\" opens"},
      {"+1.2.3", "a malformed number \"1.2.\""},
      {"+LN(T", "a \"(\" that no \")\" closes"},
      {"+3*", "the expression ends where a number or a name was expected"},
      {"+T**2**3", "\"**\" after a power"},
      {"+3 T", "a malformed number \"3T\""},
      {"+2E", "a malformed number \"2E\""},
      {"+.", "a point without digits"},
      {"+3&T", "\"&\" where a sign was expected"},
  };
  Formula f;
  for (const Case& c : cases) {
    f.read("+1+GA"); // what a formula read before does not stay
    f.read(c.text);
    EXPECT_FALSE(f.ok()) << c.text;
    EXPECT_EQ(f.error(), c.error) << c.text;
    EXPECT_TRUE(f.names().empty()) << c.text;
  }
  f.read("+2*T");
  EXPECT_TRUE(f.ok());
  // A NUL within the text is a character like any other, not its end.
  f.read(std::string_view("+1\0+2", 5));
  EXPECT_EQ(f.error(), std::string("\"") + '\0' + "\" where a sign was expected");
  f.read(std::string_view("+1\0", 3), true);
  EXPECT_EQ(f.error(), std::string("\"") + '\0' + "\" where a sign was expected");
}

TEST(Formula, ATextKnownCompactedReadsAsItStands) {
  Formula f;
  f.read("+GHSERAL-3*GHSERFE+LN(T)*P", true);
  ASSERT_TRUE(f.ok()) << f.error();
  EXPECT_EQ(f.names(), (std::vector<std::string_view>{"GHSERAL", "GHSERFE"}));
}

TEST(Formula, DeepNestingIsAnErrorNotARecursionWithoutEnd) {
  Formula f;
  f.read(std::string(5000, '(') + "1" + std::string(5000, ')'));
  EXPECT_EQ(f.error(), "an expression nested too deeply");
  f.read(std::string(5000, '(') + "1" + std::string(5000, ')'));
  f.read("T**" + std::string(5000, '(') + "1" + std::string(5000, ')'));
  EXPECT_EQ(f.error(), "an expression nested too deeply");
  f.read(std::string(20, '(') + "1" + std::string(20, ')'));
  EXPECT_TRUE(f.ok());
}

} // namespace
} // namespace vellum::expressions
