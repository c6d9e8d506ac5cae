// Expressions as the source writes them: the database's grammar, which a
// listing's expressions keep to as well. The reader keeps what is written
// (every number as its digits, every product, quotient, power and function
// call) for the journal to typeset; it folds only runs of signs and drops
// blanks, line ends and the "#" after a function's name (a blank inside a
// number or a name joins its two parts, as everywhere in a database).
//
//   sum     := [signs] term { signs term }
//   term    := factor { ("*" | "/") [signs] factor }
//   factor  := primary [ "**" [signs] primary ]
//   primary := number | name | name "(" sum { "," sum } ")" | "(" sum ")"
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vellum::assessment {

struct Term;
using Sum = std::vector<Term>;

struct Factor {
  enum Kind { Number, Name, Call, Group } kind = Number;
  std::string_view text; // the number's digits, the name, or the called function
  std::vector<Sum> args; // a call's arguments; a group's one sum
  // The power after "**": empty when there is none. Its sign folds into a
  // one-term sum.
  std::vector<Sum> power;
  bool divides = false; // written after "/"
};

struct Term {
  bool neg = false;
  std::vector<Factor> factors;
};

struct Formula {
  Sum sum;
  std::string error; // empty when the expression reads
  // The functions it references, in order of first appearance: every name
  // that is not T, P or a called function.
  std::vector<std::string_view> names;
  // The text read, when the source held what is dropped: the views are of
  // it (it stays where it is when the formula moves).
  std::unique_ptr<std::string> compact;

  bool ok() const { return error.empty(); }
};

// Reads one expression. Its views are of `source`, which must outlive it,
// or of its own compact text.
Formula readformula(std::string_view source);

// T or P, in either case: the variables, no functions.
bool variable(std::string_view name);

// A number written as zero (0, 0.0, 0E+05 ...).
bool iszero(std::string_view number);

} // namespace vellum::assessment
