/*
 * Tells whether a function's text is the usual R or RTLNP, comparing numbers by their decimal
 * digits so that no floating-point rounding decides. digitsof() brings the spellings of a value to
 * one form, and usualgas() picks out the number to compare.
 */
#include "expressions/gas.hpp"

#include <optional>
#include <string>

#include "base/text.hpp"
#include "expressions/grammar.hpp"

namespace vellum::expressions {

namespace {

// A number's value as digits without leading and trailing zeros and the
// power of ten of the last of them (8.31451000E+00 is 831451 and -5), for
// [+]digits[.digits][E|D[+-]digits]; none for any other text or a
// negative number.
struct Digits {
  std::string digits;
  long exp = 0;
  bool operator==(const Digits&) const = default;
};

std::optional<Digits> digitsof(std::string_view w) {
  std::size_t i = w.starts_with('+') ? 1 : 0;
  Digits d;
  std::size_t mantissa = 0;
  for (; i < w.size() && isdig(w[i]); ++i, ++mantissa)
    d.digits += w[i];
  if (i < w.size() && w[i] == '.')
    for (++i; i < w.size() && isdig(w[i]); ++i, ++mantissa) {
      d.digits += w[i];
      --d.exp;
    }
  if (mantissa == 0)
    return std::nullopt;
  if (i < w.size() && (w[i] == 'E' || w[i] == 'e' || w[i] == 'D' || w[i] == 'd')) {
    ++i;
    const bool neg = i < w.size() && w[i] == '-';
    if (i < w.size() && (w[i] == '-' || w[i] == '+'))
      ++i;
    if (i == w.size())
      return std::nullopt;
    long e = 0;
    // Stops growing after six digits so that a long exponent cannot overflow; the rest are still
    // read.
    for (; i < w.size() && isdig(w[i]); ++i)
      if (e < 100000)
        e = e * 10 + (w[i] - '0');
    // 1.0D-05 has -1 from its decimal and comes to -6; dropping the trailing zero below makes it 1
    // and -5, as for 1E-05.
    d.exp += neg ? -e : e;
  }
  if (i != w.size())
    return std::nullopt;
  const std::size_t first = d.digits.find_first_not_of('0');
  // All spellings of zero share this form, and back() below is never called on an empty string.
  if (first == std::string::npos)
    return Digits{};
  d.digits.erase(0, first);
  while (d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.exp;
  }
  return d;
}

// Two unreadable texts would compare equal, so `usual` must be a valid number.
bool same(std::string_view number, std::string_view usual) {
  return digitsof(number) == digitsof(usual);
}

} // namespace

bool usualgas(std::string_view name, std::string_view expr) {
  if (name != "R" && name != "RTLNP")
    return false;
  std::string room;
  std::string_view t = compacted(expr, room);
  if (name == "R")
    return same(t, kGasConstantText);
  if (t.starts_with('+'))
    t.remove_prefix(1);
  constexpr std::string_view open = "R*T*LN(", close = "*P)";
  // The size test keeps the opening and closing parts from overlapping and leaves at least one
  // character between them.
  return t.size() > open.size() + close.size() && t.starts_with(open) && t.ends_with(close) &&
         same(t.substr(open.size(), t.size() - open.size() - close.size()), "1E-05");
}

} // namespace vellum::expressions
