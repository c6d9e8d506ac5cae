// Exact decimal numbers for the database front end: numbers are read,
// multiplied, added and written on their decimal digits, never through a
// binary double, so that no digit of an assessment changes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vellum::tdb {

// sign × digits × 10^exp, with `digits` free of leading and trailing zeros
// (empty for zero). `eform` says the number is written with an exponent
// field, as it was in the database.
struct Decimal {
  bool neg = false;
  std::string digits;
  int exp = 0;
  bool eform = false;

  bool zero() const { return digits.empty(); }
  // Its magnitude is 1.
  bool unit() const { return digits == "1" && exp == 0; }
  bool one() const { return !neg && unit(); }
  // The value as an int when it is a whole number of modest size.
  std::optional<int> whole() const;

  // Reads [+-]digits[.digits][E|D[+-]digits]; at least one mantissa digit.
  static std::optional<Decimal> parse(std::string_view text);
  static Decimal of(int n);

  // The form the listing prints: without an exponent field, leading and
  // trailing zeros dropped (".5", "18821", "1"); with one, a single digit
  // before the point and a signed two-digit exponent ("1.23426E+28").
  std::string str() const;
  // The same, appended to `out`; without its sign when `sign` is false.
  void put(std::string& out, bool sign = true) const;
  // A temperature limit as the listing prints it: plain digits with at
  // least two decimals ("6000.00", "933.473").
  std::string listinglimit() const;
  // The exponent field's value in the E form.
  int sciexp() const { return exp + static_cast<int>(digits.size()) - 1; }
};

bool operator==(const Decimal& a, const Decimal& b);
Decimal operator*(const Decimal& a, const Decimal& b);
Decimal operator+(const Decimal& a, const Decimal& b);
Decimal operator-(const Decimal& a);
// 1/a when it is a finite decimal (a's digits a product of 2s and 5s).
std::optional<Decimal> reciprocal(const Decimal& a);

} // namespace vellum::tdb
