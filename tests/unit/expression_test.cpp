/*
 * Checks that a database expression is parsed, multiplied out and printed as a sum of signed terms
 * in the listing's form. A failure can come from parse, through error(), or later from print,
 * through its error field; malformed() separates faults of syntax from forms a listing cannot
 * hold. The printed text then goes to breaksof, which gives the offsets of the signs where it may
 * be broken.
 */
#include <gtest/gtest.h>

#include "tdb/expression.hpp"

namespace vellum::tdb {
namespace {

TEST(Expression, ListingForm) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Products over a sum are multiplied out with exact decimals, so 4.13175064E-6*(P-101325) gets
  // the constant -4.18649633598E-01. Division becomes a factor or a negative power: T/4 gives
  // .25*T. Like terms are not gathered, hence T*T+T+T+1. A line break inside a number is dropped.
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
    bool malformed;  // a syntax error, not what a listing cannot hold
  };
  // T/3 fails where T/4 succeeds because 1/3 has no finite decimal form to use as a factor.
  const Case cases[] = {
      {"GEIN(300/T)", "GEIN", false},
      {"T**0.5", "whole number", false},
      {"T/3", "does not end", false},
      {"T/(T+1)", "sum", false},
      {"T/GHSERAL", "GHSERAL", false},
      {"(T+1)**(-1)", "power of a sum", false},
      {"LN(T,P)", "the function LN of 2 arguments", false},
      {"", "empty", false},
      {"(T**99999)**99999", "too large", false},
      {"(2*T)**65", "too large", false},
      {"T**T", "not a number", false},
      {"1E-100*T", "two digits", false},
      // Syntax, in the words the journal gives too.
      {"T+", "the expression ends where a number or a name was expected", true},
      {"+(3*T", "a \"(\" that no \")\" closes", true},
      {"T;", "\";\" where a sign was expected", true},
      {"3T", "a malformed number \"3T\"", true},
      {"T**2**3", "\"**\" after a power", true},
      // A fault of syntax outweighs one of form met before it.
      {"GEIN(T)+(", "the expression ends where", true},
  };
  for (const Case& c : cases) {
    const Expression e = Expression::parse(c.in);
    std::string why = e.error();
    // Only a parsed expression is printed, so the reason comes from whichever stage refused it. If
    // neither did, why stays empty and the search below fails the test.
    if (e.ok())
      why = e.print().error;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.in << " gave: " << why;
    EXPECT_EQ(e.malformed(), c.malformed) << c.in;
  }
  // A single pair of parentheses around T is accepted, so what is refused here is the depth of
  // 500.
  std::string deep(500, '(');
  EXPECT_FALSE(Expression::parse(deep + "T" + std::string(500, ')')).ok());
}

TEST(Expression, NamesBreaksAndRenames) {
  const Expression e = Expression::parse("+GA#+2*GB#*LN(T+GA#)-P1#");
  ASSERT_TRUE(e.ok());
  // Each function is named once, in order of first appearance and without its "#"; T and LN are
  // not among them.
  EXPECT_EQ(e.names(), (std::vector<std::string>{"GA", "GB", "P1"}));
  // The callback returns a reference, so the new name needs a variable that outlives the call. The
  // lambda's explicit return type matters as well: without it a copy would be returned and the
  // reference would dangle.
  const std::string fp1 = "FP1";
  std::function<const std::string&(const std::string&)> rename = [&](const std::string& n) -> const std::string& {
    return n == "P1" ? fp1 : n;
  };
  const Printed p = e.print(&rename);
  EXPECT_EQ(p.text, "+GA+2*GB*LN(T+GA)-FP1");
  // Before every term's sign but the first, inside LN( too.
  EXPECT_EQ(breaksof(p.text), (std::vector<std::size_t>{3, 13, 17}));
}

TEST(Expression, BreaksAreTheSignsOfTerms) {
  struct Case {
    const char* form;
    std::vector<std::size_t> breaks;
  };
  // Offsets count from 0 and point at the sign itself. In the first form the "-" at 10 belongs to
  // E-03, so the only break is the "+" at 18.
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
