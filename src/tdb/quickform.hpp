// The listing form of the commonest expressions made in one pass over
// their text, without reading them into terms: what Expression::parse and
// print give for them, at a fraction of the cost. Any other expression is
// left to those.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tdb/expression.hpp"

namespace vellum::tdb {

// An expression's listing form made in one pass, without reading it into
// terms.
struct Quick {
  std::string text;
  std::vector<std::string> names; // the functions it references, in order
  bool log = false;               // LOG stood for LN
};

// The listing form of an expression of the commonest shape: terms of a
// number, factors (T, P, a function's name, LN(T) or LN(P)) or a number
// times factors, each factor with a whole power. `scratch` is room for its
// text without blanks. False for any other shape, which Expression::parse
// and print then take; when true, `out` holds what they would give.
bool quickform(std::string_view source, const Rename* rename, Quick& out, std::string& scratch);

} // namespace vellum::tdb
