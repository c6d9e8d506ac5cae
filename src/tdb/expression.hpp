// Database expressions in the form the listing prints them: "#" and blanks
// dropped, one sign before every term, sign runs folded, numbers as the
// listing writes them, exact algebra only (a product distributed over a
// parenthesised sum, a division by a power of T or P or by a number whose
// reciprocal is a finite decimal). Anything else is not expressible and says
// why.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tdb/decimal.hpp"

namespace vellum::tdb {

struct Term;

struct Factor {
  enum Kind { Var, Name, Func } kind = Var;
  std::string name; // T or P, a function's name, or LN / EXP
  int power = 1;
  std::vector<Term> inner; // the argument of LN or EXP
};

struct Term {
  Decimal coef{.neg = false, .digits = "1"}; // 1
  std::vector<Factor> factors;
};

using Sum = std::vector<Term>;

// A printed expression.
struct Printed {
  std::string text;
  std::string error; // a number the listing cannot write
};

// Where a line of a listing form may break: before the sign of every term
// but the first, inside a function's parentheses too. The signs of an
// exponent field and of a negative power, and the sign of a term that opens
// a parenthesis, are not breaks.
std::vector<std::size_t> breaksof(std::string_view form);

using Rename = std::function<const std::string&(const std::string&)>;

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

class Expression {
public:
  // Reads one expression of a database (one temperature range's).
  static Expression parse(std::string_view source);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // The error is one of syntax (a malformed expression), not of what a
  // listing can hold.
  bool malformed() const { return malformed_; }
  // The functions it references, in order of appearance, without "#".
  const std::vector<std::string>& names() const { return names_; }
  // It used LOG, read as the natural logarithm.
  bool usedlog() const { return log_; }

  // The listing form; function names pass through `rename` (nullptr: as
  // they are).
  Printed print(const std::function<const std::string&(const std::string&)>* rename = nullptr) const;

private:
  Sum sum_;
  std::string error_;
  bool malformed_ = false;
  std::vector<std::string> names_;
  bool log_ = false;
  friend class Reader;
};

} // namespace vellum::tdb
