// Database expressions in the form the listing prints them: "#" and blanks
// dropped, one sign before every term, sign runs folded, numbers as the
// listing writes them, exact algebra only (a product distributed over a
// parenthesised sum, a division by a power of T or P or by a number whose
// reciprocal is a finite decimal). Anything else is not expressible and says
// why. The grammar (expressions/grammar.hpp) reads the text; its terms are
// built by a sink of it, so a malformed expression is said in the grammar's
// words.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tdb/caps.hpp"
#include "tdb/decimal.hpp"

namespace vellum::tdb {

struct Term;

// The words of a listing form, as breaksof() scans them.
//
// Where the name that begins at `i` ends: capitals, digits and "_".
std::size_t nameend(std::string_view s, std::size_t i);
// Where the number that begins at `i` ends: digits and points, then an
// exponent field (E or D, an optional sign and digits) when one follows.
std::size_t numberend(std::string_view s, std::size_t i);
// A factor's power as the listing writes it: nothing for 1, "**2", "**(-1)".
void putpower(std::string& out, int p);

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

class Expression {
public:
  // Reads one expression of a database (one temperature range's): its
  // terms, or why they cannot be written (malformed() when the grammar
  // cannot read it).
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
  friend class Builder;
};

} // namespace vellum::tdb
