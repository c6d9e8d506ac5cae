#include <gtest/gtest.h>

#include "tdb/expression.hpp"
#include "tdb/quickform.hpp"

namespace vellum::tdb {
namespace {

TEST(Expression, ListingForm) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"+GHSERAL#", "+GHSERAL"},
      {"-7976.15+137.0715*T-24.36720*T*LN(T)-1.884662E-3*T**2",
       "-7976.15+137.0715*T-24.3672*T*LN(T)-1.884662E-03*T**2"},
      {"  +74092*T**(-1)", "+74092*T**(-1)"},
      {"0.0", "+0"},
      {"1234.26E25*T**(-9)", "+1.23426E+28*T**(-9)"},
      {"+-5", "-5"},
      {"--5-+T", "+5-T"},
      {"T**(2.0)", "+T**2"},
      {"(T)", "+T"},
      {"-(5)", "-5"},
      {"4.13175064E-6*(P-101325)", "+4.13175064E-06*P-4.18649633598E-01"},
      {"3.68203821E-7*T*(P-101325)", "+3.68203821E-07*T*P-3.7308252162825E-02*T"},
      {"-500/T", "-500*T**(-1)"},
      {"1000/T**2", "+1000*T**(-2)"},
      {"T/4", "+.25*T"},
      {"1.0*T", "+T"},
      {"ghseral#+10*t*ln(t)", "+GHSERAL+10*T*LN(T)"},
      {"+R*T*LN(1E-05*P)", "+R*T*LN(1E-05*P)"},
      {"EXP(-500/T)", "+EXP(-500*T**(-1))"},
      {"LOG(T)", "+LN(T)"},
      {"-1.47721\nE-06*T**3", "-1.47721E-06*T**3"},
      {"(T+1)**2", "+T*T+T+T+1"},
      {"2*(GA#+GB#)", "+2*GA+2*GB"},
      {"1D3*T", "+1E+03*T"},
  };
  for (const Case& c : cases) {
    const Expression e = Expression::parse(c.in);
    ASSERT_TRUE(e.ok()) << c.in << ": " << e.error();
    EXPECT_EQ(e.print().text, c.out) << c.in;
  }
}

TEST(Expression, WhatCannotBeWritten) {
  struct Case {
    const char* in;
    const char* why; // part of the reason
  };
  const Case cases[] = {
      {"GEIN(300/T)", "GEIN"},
      {"T**0.5", "whole number"},
      {"T/3", "does not end"},
      {"T/(T+1)", "sum"},
      {"T/GHSERAL", "GHSERAL"},
      {"(T+1)**(-1)", "power of a sum"},
      {"", "empty"},
      {"T+", "ends too early"},
      {"(T", "\")\""},
      {"T;", "unexpected"},
      {"(T**99999)**99999", "too large"},
      {"(2*T)**65", "too large"},
      {"T**T", "not a number"},
      {"1E-100*T", "two digits"},
  };
  for (const Case& c : cases) {
    const Expression e = Expression::parse(c.in);
    std::string why = e.error();
    if (e.ok())
      why = e.print().error;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.in << " gave: " << why;
  }
  std::string deep(500, '(');
  EXPECT_FALSE(Expression::parse(deep + "T" + std::string(500, ')')).ok());
}

TEST(Expression, NamesBreaksAndRenames) {
  const Expression e = Expression::parse("+GA#+2*GB#*LN(T+GA#)-P1#");
  ASSERT_TRUE(e.ok());
  EXPECT_EQ(e.names(), (std::vector<std::string>{"GA", "GB", "P1"}));
  const std::string fp1 = "FP1";
  std::function<const std::string&(const std::string&)> rename = [&](const std::string& n) -> const std::string& {
    return n == "P1" ? fp1 : n;
  };
  const Printed p = e.print(&rename);
  EXPECT_EQ(p.text, "+GA+2*GB*LN(T+GA)-FP1");
  // Before every term's sign but the first, inside LN( too.
  EXPECT_EQ(breaksof(p.text), (std::vector<std::size_t>{3, 13, 17}));
}

TEST(Expression, QuickFormIsTheListingFormOfTheCommonShapes) {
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

TEST(Expression, BreaksAreTheSignsOfTerms) {
  struct Case {
    const char* form;
    std::vector<std::size_t> breaks;
  };
  const Case cases[] = {
      {"-1.884662E-03*T**2+1.5E+28*T", {18}},     // exponent fields are not terms
      {"+G2E-5*T-GE+1", {4, 8, 11}},              // names ending in E are names
      {"+74092*T**(-1)-EXP(-500*T**(-1))", {14}}, // nor negative powers, nor a first term in parentheses
      {"+R*T*LN(1E-05*P)", {}},                   // nor a sign at the start
      {"+.25*T-.5", {6}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(breaksof(c.form), c.breaks) << c.form;
}

} // namespace
} // namespace vellum::tdb
