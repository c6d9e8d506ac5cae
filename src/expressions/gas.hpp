// The gas constant, and the two functions of it that databases and
// listings define for their expressions: R, the gas constant itself, and
// RTLNP, R*T*ln(P/1E5 Pa). A source that gives the usual ones gives
// nothing of its own by them: a listing holds them as its first two
// items, the journal states them in its captions, the check knows their
// values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vellum::expressions {

// R in J/(mol K), as a number and as sources write it.
inline constexpr double kGasConstant = 8.31451;
inline constexpr std::string_view kGasConstantText = "8.31451";
// The usual R as a listing's function list gives its value, and the usual
// RTLNP as it gives its expression (the listing form of both).
inline constexpr std::string_view kListingR = "8.31451000E+00";
inline constexpr std::string_view kUsualRtlnp = "+R*T*LN(1E-05*P)";

// Whether `expr`, the text of a range of the function `name` (blanks and
// all), is the usual one: for R the number 8.31451 alone, for RTLNP
// R*T*LN(1E-05*P), a number in any spelling of its value (+8.31451,
// 8.314510, 8.31451000E+00; 1E-5, 1.0D-05). False for any other name.
bool usualgas(std::string_view name, std::string_view expr);

// Whether the function `name` of `ranges` is the usual R or RTLNP: it has
// a range, and each range's text, as `text` gives it (none for a range it
// cannot give one of), is the usual one.
template <class Ranges, class Text> bool usualfunction(std::string_view name, const Ranges& ranges, Text text) {
  if (ranges.empty())
    return false;
  for (const auto& r : ranges) {
    const std::optional<std::string> t = text(r);
    if (!t || !usualgas(name, *t))
      return false;
  }
  return true;
}

} // namespace vellum::expressions
