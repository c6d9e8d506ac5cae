// An expression's value at a temperature, with its first and second
// derivatives in T carried through each operation (forward-mode
// differentiation): a sink of the grammar, so an expression is evaluated
// as it is read.
#pragma once

#include <string>
#include <string_view>

namespace vellum::expressions {

// A value with its first and second derivatives in T.
struct Jet {
  double v = 0, d1 = 0, d2 = 0;
};

// The pressure an expression is evaluated at, in Pa.
inline constexpr double kPressure = 100000;

// What the names of an expression stand for at the temperature evaluated:
// the functions of the database (T and P are the evaluator's own). False
// when a name has no value there.
class Values {
public:
  virtual bool value(std::string_view name, Jet& out) = 0;

protected:
  ~Values() = default;
};

// Evaluates `expr` at `t` K: false, `why` saying why, when the grammar
// cannot read it or it has no value there (a logarithm of a number not
// above 0, a division by 0, a name without a value, a result too large).
// Numbers are read from their exact decimal text, correctly rounded; LN
// (and LOG, read as LN), EXP and SQRT are the functions it knows.
bool evaluate(std::string_view expr, double t, Values& values, Jet& out, std::string& why);
// The same for a text known to hold nothing that the grammar drops (one
// that compact() was given), read where it stands.
bool evaluatecompacted(const std::string& expr, double t, Values& values, Jet& out, std::string& why);

} // namespace vellum::expressions
