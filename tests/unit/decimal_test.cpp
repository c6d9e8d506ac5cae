/*
 * Checks that a decimal number is read from text, printed in one settled form and combined without
 * rounding. The tests compare printed strings, so a lost digit or a changed exponent shows as
 * text. Input that must be refused goes straight to Decimal::parse, because d records a failure
 * when parse gives no value.
 */
#include <gtest/gtest.h>

#include "tdb/decimal.hpp"

namespace vellum::tdb {
namespace {

Decimal d(const char* t) {
  auto v = Decimal::parse(t);
  EXPECT_TRUE(v.has_value()) << t;
  return v.value_or(Decimal{});
}

TEST(Decimal, ListingForms) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Text with an exponent is printed with one digit before the point and at least two in the
  // exponent, so 0.877664E-6 gives 8.77664E-07. Text without one stays plain. Zero loses both its
  // sign and its exponent.
  const Case cases[] = {
      {"0.47512", ".47512"},
      {"10465.50", "10465.5"},
      {"18821.0", "18821"},
      {"1.", "1"},
      {"-.001712034", "-.001712034"},
      {"0", "0"},
      {"0.0", "0"},
      {"-0.0", "0"},
      {"007", "7"},
      {"1234.26E25", "1.23426E+28"},
      {"18.531982E-3", "1.8531982E-02"},
      {"0.877664E-6", "8.77664E-07"},
      {"1E-05", "1E-05"},
      {"6.4D-04", "6.4E-04"},
      {"2.98150E+02", "2.9815E+02"},
      {"1.0E+00", "1E+00"},
      {"+5", "5"},
      {"1E100", "1E+100"},
      {"100", "100"}, // zeros of the whole part kept as zeros
      {"120.50", "120.5"},
      {"0.0100", ".01"},
      {"10.0E-1", "1E+00"}, // zeros on both sides of the point
      {"000.000E5", "0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(d(c.in).str(), c.out) << c.in;
  for (const char* bad : {"", ".", "E5", "1E", "1.2.3", "1E+", "--1", "1x"})
    EXPECT_FALSE(Decimal::parse(bad).has_value()) << bad;
}

TEST(Decimal, LimitsKeepTheirDigitsWithTwoDecimals) {
  EXPECT_EQ(d("6000").listinglimit(), "6000.00");
  EXPECT_EQ(d("933.473").listinglimit(), "933.473");
  EXPECT_EQ(d("2.98150E+02").listinglimit(), "298.15");
  EXPECT_EQ(d("6.00000E+03").listinglimit(), "6000.00");
  EXPECT_EQ(d("298.0").listinglimit(), "298.00");
  EXPECT_EQ(d(".5").listinglimit(), "0.50");
}

TEST(Decimal, ExactArithmetic) {
  // One factor has an exponent, so the product is printed with one; .5 times 3 stays plain.
  EXPECT_EQ((d("4.13175064E-6") * d("101325")).str(), "4.18649633598E-01");
  EXPECT_EQ((d(".5") * d("3")).str(), "1.5");
  EXPECT_EQ((d(".6275") + d(".1375")).str(), ".765");
  EXPECT_EQ((d("2") + d("-3.5")).str(), "-1.5");
  EXPECT_EQ((d("1") + d("-1")).str(), "0");
  EXPECT_EQ(reciprocal(d("4"))->str(), ".25");
  EXPECT_EQ(reciprocal(d("-8E3"))->str(), "-1.25E-04");
  EXPECT_EQ(reciprocal(d(".2"))->str(), "5");
  // 1/3 has no finite decimal form, so there is no value rather than a rounded one.
  EXPECT_FALSE(reciprocal(d("3")).has_value());
  EXPECT_FALSE(reciprocal(d("0")).has_value());
  EXPECT_TRUE(d("6000") == d("6.0E3"));
  EXPECT_EQ(d("2.0").whole(), 2);
  EXPECT_FALSE(d("0.5").whole().has_value());
}

} // namespace
} // namespace vellum::tdb
