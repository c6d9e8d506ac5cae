#include <gtest/gtest.h>

#include "tdb/expression.hpp"
#include "tdb/quickform.hpp"

namespace vellum::tdb {
namespace {

TEST(QuickForm, IsTheListingFormOfTheCommonShapes) {
  const std::string fp1 = "FP1";
  const Rename rename = [&](const std::string& n) -> const std::string& { return n == "P1" ? fp1 : n; };
  struct Case {
    const char* in;
    bool quick; // taken in one pass
  };
  const Case cases[] = {
      {"-7976.15+137.0715*T-24.36720*T*LN(T)-1.884662E-3*T**2+74092*T**(-1)", true},
      {"  +GHSERAL# +10*t*ln(t) -P1#*T**2 +GHSERAL#", true},
      {"1.0*T", true},
      {"1*T*P", true},
      {"1", true},
      {"+1E+00", true},
      {"-.5*LOG(P)**3", true},
      {"+-5--T", true},
      {"T**+2*T**-3*T**(4)*T**(-5)*T**1", true},
      {"1D3*T2", true},
      {"-1.47721\nE-06*T**3", true},
      {"+1 \t\t                    +ghseral#*t**2\r\n   +2.5*p+GHSERAL#*T+3*T*LN(T)", true}, // long runs
      // numbers as the listing writes them and otherwise
      {"+27168.2+.001884662*T+100*P-8.27763E-04*T+1E-05+2.5E+10*T", true},
      {"0.5*T+5.*T+1.50*T+007*T+2.98150E+02*T+1.5E-00*T+1.5E-3*T+1.5E+003*T+15E+02", true},
      {"1E+00*T+1E+00+1.0E+00*T+1.*T+01*T", true},
      {"0.0", false},      // zero: its sign is the printer's to choose
      {"T**0", false},     // a vanishing factor
      {"T**(2.0)", false}, // a power that is a number to read
      {"T**2**3", false},  // a power of a power
      {"2**3", false},     // a number raised
      {"T*2", false},      // a second number
      {"T*-2", false},     // a sign inside a term
      {"2*-T", false},
      {"-T*-T", false},
      {"LN(-T)", false},
      {"T/4", false},      // a division
      {"(T)", false},      // parentheses
      {"LN(T+1)", false},  // LN of more than T or P
      {"EXP(T)", false},   // other functions
      {"GEIN(T)", false},  // not writable at all
      {"1E-100*T", false}, // an exponent field too long
      {"T+", false},       // unfinished
      {"T*", false},
      {"T**", false},
      {"T**(-1", false},
      {"T**1234567", false}, // a power too large for one pass
      {"2T", false},
      {"", false},
  };
  for (const Case& c : cases) {
    Quick q;
    std::string scratch;
    const bool taken = quickform(c.in, &rename, q, scratch);
    EXPECT_EQ(taken, c.quick) << c.in;
    if (!taken)
      continue;
    const Expression e = Expression::parse(c.in);
    ASSERT_TRUE(e.ok()) << c.in;
    EXPECT_EQ(q.text, e.print(&rename).text) << c.in;
    EXPECT_EQ(q.names, e.names()) << c.in;
    EXPECT_EQ(q.log, e.usedlog()) << c.in;
    EXPECT_TRUE(quickform(c.in, nullptr, q, scratch));
    EXPECT_EQ(q.text, e.print().text) << c.in;
  }
}

// A NUL is no character the grammar drops: the one pass refuses it, as the
// terms do.
TEST(QuickForm, RefusesANulAsTheTermsDo) {
  const std::string_view in("+1\0+T", 5);
  Quick q;
  std::string scratch;
  EXPECT_FALSE(quickform(in, nullptr, q, scratch));
  EXPECT_TRUE(Expression::parse(in).malformed());
}

} // namespace
} // namespace vellum::tdb
