#include <gtest/gtest.h>

#include "assessment/formula.hpp"

namespace vellum::assessment {
namespace {

// The terms of a sum and the factors of a term, in order.
std::vector<const Term*> terms(const Formula& f, const Sum& s) {
  std::vector<const Term*> r;
  for (std::uint32_t i = s.first; i != kNone; i = f.term(i).next)
    r.push_back(&f.term(i));
  return r;
}
std::vector<const Factor*> factors(const Formula& f, const Term& t) {
  std::vector<const Factor*> r;
  for (std::uint32_t i = t.first; i != kNone; i = f.factor(i).next)
    r.push_back(&f.factor(i));
  return r;
}

TEST(Formula, KeepsWhatIsWritten) {
  Formula f;
  f.read("+11005.029 -11.841867*T#+7.934E-20*T**7-GHSERAL#/3+LN(P)*T**(-1)");
  ASSERT_TRUE(f.ok()) << f.error();
  const auto t = terms(f, f.top());
  ASSERT_EQ(t.size(), 5u);
  EXPECT_FALSE(t[0]->neg);
  EXPECT_EQ(factors(f, *t[0])[0]->text, "11005.029");
  EXPECT_TRUE(t[1]->neg);
  const auto third = factors(f, *t[2]);
  EXPECT_EQ(third[0]->text, "7.934E-20");
  ASSERT_NE(third[1]->power, kNone);
  EXPECT_EQ(factors(f, *terms(f, f.sum(third[1]->power))[0])[0]->text, "7");
  const auto div = factors(f, *t[3]);
  ASSERT_EQ(div.size(), 2u);
  EXPECT_TRUE(div[1]->divides);
  EXPECT_EQ(div[0]->kind, Factor::Name);
  const auto call = factors(f, *t[4]);
  EXPECT_EQ(call[0]->kind, Factor::Call);
  EXPECT_EQ(call[0]->text, "LN");
  // Functions referenced, T and P and the called ones not among them.
  EXPECT_EQ(f.names(), (std::vector<std::string_view>{"GHSERAL"}));
}

TEST(Formula, BlanksAndLineEndsAreDroppedAsInTheDatabase) {
  Formula f;
  f.read(" +1 600*T\r\n -GHSER AL# ");
  ASSERT_TRUE(f.ok()) << f.error();
  EXPECT_EQ(factors(f, *terms(f, f.top())[0])[0]->text, "1600");
  EXPECT_EQ(f.names(), (std::vector<std::string_view>{"GHSERAL"}));
}

TEST(Formula, SignRunsFold) {
  Formula f;
  f.read("--3+-T-+-P-2*-T/-P");
  ASSERT_TRUE(f.ok());
  const auto t = terms(f, f.top());
  ASSERT_EQ(t.size(), 4u);
  EXPECT_FALSE(t[0]->neg);
  EXPECT_TRUE(t[1]->neg);
  EXPECT_FALSE(t[2]->neg);
  EXPECT_TRUE(t[3]->neg); // -(2*(-T)/(-P))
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
    f.read("+1"); // what a formula read before does not stay
    f.read(c.text);
    EXPECT_FALSE(f.ok()) << c.text;
    EXPECT_EQ(f.error(), c.error) << c.text;
  }
  f.read("+2*T");
  EXPECT_TRUE(f.ok());
}

TEST(Formula, DeepNestingIsAnErrorNotARecursionWithoutEnd) {
  Formula f;
  f.read(std::string(5000, '(') + "1" + std::string(5000, ')'));
  EXPECT_EQ(f.error(), "an expression nested too deeply");
  f.read(std::string(20, '(') + "1" + std::string(20, ')'));
  EXPECT_TRUE(f.ok());
}

TEST(Formula, Zero) {
  for (const char* z : {"0", "0.0", ".0", "0E+05", "00.00D-3"})
    EXPECT_TRUE(iszero(z)) << z;
  for (const char* n : {"1", "0.001", "1E-05", "10"})
    EXPECT_FALSE(iszero(n)) << n;
}

} // namespace
} // namespace vellum::assessment
