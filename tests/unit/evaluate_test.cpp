/*
 * Checks the numeric evaluation of an expression at a given temperature, which yields a Jet: the
 * value v and the derivatives d1 and d2 in T. Named functions are looked up through a Values
 * object, here Table, whose own Jets enter the derivatives of the whole. On failure evaluate
 * returns false and puts the reason in a string, which the last test compares word for word.
 */
#include "expressions/evaluate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace vellum::expressions {
namespace {

// Functions of fixed values: G1 = 2 + 3T (at the point asked), G2 has none.
class Table final : public Values {
public:
  // Must be set to the temperature passed to evaluate, since value is given only a name.
  double t = 0;
  // The name arrives without its "#". Returning false means it has no value, which evaluate
  // reports as its reason.
  bool value(std::string_view name, Jet& out) override {
    if (name == "G1") {
      out = {2 + 3 * t, 3, 0};
      return true;
    }
    return false;
  }
};

// Each operation's value and both derivatives in T, worked by hand at
// T = 300 K.
TEST(Evaluate, ValuesAndDerivativesOfEachOperation) {
  const double t = 300, l = std::log(t);
  struct Case {
    const char* expr;
    double v, d1, d2;
  };
  // The sign in 2E+3 belongs to the number, so the second case is -2000 times 300. The expected
  // 500000 for 5.*P means that P counts as 100000. For G1#*T the product rule is at work: G1 is
  // 902 with slope 3, so d1 is 902 + 3 * 300 = 1802, which equals 2 + 6T.
  const Case cases[] = {
      {"+1.5", 1.5, 0, 0},
      {"-2E+3*T", -600000, -2000, 0},
      {"+3.0D-1*T", 90, 0.3, 0},
      {".5*T+5.*P", 150 + 500000, 0.5, 0},
      {"T**2", 90000, 600, 2},
      {"T**(-1)", 1 / t, -1 / (t * t), 2 / (t * t * t)},
      {"T**3/T**2", t, 1, 0},
      {"T*LN(T)", t * l, l + 1, 1 / t},
      {"LOG(T)", l, 1 / t, -1 / (t * t)},
      {"EXP(T/100)", std::exp(3.0), std::exp(3.0) / 100, std::exp(3.0) / 10000},
      {"SQRT(T)", std::sqrt(t), 0.5 / std::sqrt(t), -0.25 / (t * std::sqrt(t))},
      {"T**0.5", std::sqrt(t), 0.5 / std::sqrt(t), -0.25 / (t * std::sqrt(t))},
      {"2**T", std::pow(2.0, 300.0), std::pow(2.0, 300.0) * std::log(2.0),
       std::pow(2.0, 300.0) * std::log(2.0) * std::log(2.0)},
      {"(T+1)*(T-1)", t * t - 1, 2 * t, 2},
      {"1/(T+1)", 1 / (t + 1), -1 / ((t + 1) * (t + 1)), 2 / ((t + 1) * (t + 1) * (t + 1))},
      {"3*-T", -900, -3, 0},
      {"-T*-T", 90000, 600, 2},
      {"+G1#*T", (2 + 3 * t) * t, 2 + 6 * t, 6},
  };
  Table names;
  names.t = t;
  for (const Case& c : cases) {
    Jet j;
    std::string why;
    ASSERT_TRUE(evaluate(c.expr, t, names, j, why)) << c.expr << ": " << why;
    // The tolerance is relative for expected values above 1 in size and absolute below that, so an
    // expected 0 can be compared too.
    const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-12 * std::max(1.0, std::abs(b)); };
    EXPECT_TRUE(near(j.v, c.v)) << c.expr << ": " << j.v << " vs " << c.v;
    EXPECT_TRUE(near(j.d1, c.d1)) << c.expr << ": " << j.d1 << " vs " << c.d1;
    EXPECT_TRUE(near(j.d2, c.d2)) << c.expr << ": " << j.d2 << " vs " << c.d2;
  }
}

// A number is its decimal text correctly rounded: 0.1 is the double
// nearest 1/10, and a long text rounds once.
TEST(Evaluate, NumbersAreTheirDecimalTextCorrectlyRounded) {
  Table names;
  Jet j;
  std::string why;
  ASSERT_TRUE(evaluate("+0.1", 300, names, j, why));
  EXPECT_EQ(j.v, 0.1);
  // 1 + 2^-53, halfway between 1 and the next double: to the even one, 1;
  // a digit more above it: the next.
  ASSERT_TRUE(evaluate("+1.00000000000000011102230246251565404236316680908203125", 300, names, j, why));
  EXPECT_EQ(j.v, 1.0);
  ASSERT_TRUE(evaluate("+1.000000000000000111022302462515654042363166809082031251", 300, names, j, why));
  EXPECT_EQ(j.v, std::nextafter(1.0, 2.0));
  ASSERT_TRUE(evaluate("-11276.24+223.048446*T", 1000, names, j, why));
  // Compared without a tolerance: both constants must round as the C++ literals do, and the
  // product and sum must round in the same way.
  EXPECT_EQ(j.v, -11276.24 + 223.048446 * 1000);
}

TEST(Evaluate, WhatHasNoValueSaysWhyAndGivesNoNumber) {
  struct Case {
    const char* expr;
    const char* why;
  };
  // The reasons quote the value that caused the trouble, such as T-400 = -100 at T = 300.
  // EXP(10*T) would be e to the 3000, beyond the range of a double, while 1E400 is already refused
  // as a number.
  const Case cases[] = {
      {"LN(T-400)", "the logarithm of -100"},
      {"1/(T-300)", "a division by 0"},
      {"(T-300)**(-2)", "a division by 0"},
      {"SQRT(-T)", "the square root of -300"},
      {"(-T)**0.5", "-300 to the power 0.5"},
      {"G2#+1", "the function G2 has no value"},
      {"GEIN(T)", "the function GEIN is none that can be evaluated"},
      {"EXP(10*T)", "a value too large"},
      {"1E400", "the number 1E400 is too large"},
      {"+(3*T", "a \"(\" that no \")\" closes"},
  };
  Table names;
  names.t = 300;
  for (const Case& c : cases) {
    Jet j;
    std::string why;
    EXPECT_FALSE(evaluate(c.expr, 300, names, j, why)) << c.expr;
    EXPECT_EQ(why, c.why) << c.expr;
  }
}

} // namespace
} // namespace vellum::expressions
