#include <gtest/gtest.h>

#include "assessment/formula.hpp"

namespace vellum::assessment {
namespace {

TEST(Formula, KeepsWhatIsWritten) {
  const Formula f = readformula("+11005.029 -11.841867*T#+7.934E-20*T**7-GHSERAL#/3+LN(P)*T**(-1)");
  ASSERT_TRUE(f.ok()) << f.error;
  ASSERT_EQ(f.sum.size(), 5u);
  EXPECT_FALSE(f.sum[0].neg);
  EXPECT_EQ(f.sum[0].factors[0].text, "11005.029");
  EXPECT_TRUE(f.sum[1].neg);
  EXPECT_EQ(f.sum[2].factors[0].text, "7.934E-20");
  ASSERT_EQ(f.sum[2].factors[1].power.size(), 1u);
  EXPECT_EQ(f.sum[2].factors[1].power[0][0].factors[0].text, "7");
  const Term& div = f.sum[3];
  ASSERT_EQ(div.factors.size(), 2u);
  EXPECT_TRUE(div.factors[1].divides);
  EXPECT_EQ(div.factors[0].kind, Factor::Name);
  EXPECT_EQ(f.sum[4].factors[0].kind, Factor::Call);
  EXPECT_EQ(f.sum[4].factors[0].text, "LN");
  // Functions referenced, T and P and the called ones not among them.
  EXPECT_EQ(f.names, (std::vector<std::string_view>{"GHSERAL"}));
}

TEST(Formula, BlanksAndLineEndsAreDroppedAsInTheDatabase) {
  const Formula f = readformula(" +1 600*T\r\n -GHSER AL# ");
  ASSERT_TRUE(f.ok()) << f.error;
  EXPECT_EQ(f.sum[0].factors[0].text, "1600");
  EXPECT_EQ(f.names, (std::vector<std::string_view>{"GHSERAL"}));
  Formula copy = readformula(" +1 600*T -GHSER AL# ");
  const Formula moved = std::move(copy);
  EXPECT_EQ(moved.names[0], "GHSERAL"); // its views stay with it
}

TEST(Formula, SignRunsFold) {
  const Formula f = readformula("--3+-T-+-P-2*-T/-P");
  ASSERT_TRUE(f.ok());
  ASSERT_EQ(f.sum.size(), 4u);
  EXPECT_FALSE(f.sum[0].neg);
  EXPECT_TRUE(f.sum[1].neg);
  EXPECT_FALSE(f.sum[2].neg);
  EXPECT_TRUE(f.sum[3].neg); // -(2*(-T)/(-P))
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
  for (const Case& c : cases) {
    const Formula f = readformula(c.text);
    EXPECT_FALSE(f.ok()) << c.text;
    EXPECT_EQ(f.error, c.error) << c.text;
    EXPECT_TRUE(f.sum.empty()) << c.text;
  }
}

TEST(Formula, DeepNestingIsAnErrorNotARecursionWithoutEnd) {
  const std::string deep = std::string(5000, '(') + "1" + std::string(5000, ')');
  const Formula f = readformula(deep);
  EXPECT_EQ(f.error, "an expression nested too deeply");
  const std::string fine = std::string(20, '(') + "1" + std::string(20, ')');
  EXPECT_TRUE(readformula(fine).ok());
}

TEST(Formula, Zero) {
  for (const char* z : {"0", "0.0", ".0", "0E+05", "00.00D-3"})
    EXPECT_TRUE(iszero(z)) << z;
  for (const char* n : {"1", "0.001", "1E-05", "10"})
    EXPECT_FALSE(iszero(n)) << n;
}

} // namespace
} // namespace vellum::assessment
