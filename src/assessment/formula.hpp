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
//
// The tree is flat: its sums, terms and factors stand in three lists, each
// linking to the next of its kind, so that a formula read again and again
// keeps its room and allocates nothing once it has grown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellum::assessment {

inline constexpr std::uint32_t kNone = UINT32_MAX;

struct Sum {
  std::uint32_t first = kNone; // its first term
  std::uint32_t next = kNone;  // the next argument of a call
};

struct Term {
  bool neg = false;
  std::uint32_t first = kNone; // its first factor
  std::uint32_t next = kNone;
};

struct Factor {
  enum Kind : std::uint8_t { Number, Name, Call, Group } kind = Number;
  bool divides = false;        // written after "/"
  std::string_view text;       // the number's digits, the name, or the called function
  std::uint32_t args = kNone;  // a call's first argument; a group's sum
  std::uint32_t power = kNone; // the sum after "**" (one term)
  std::uint32_t next = kNone;
};

class Formula {
public:
  // Reads one expression; what was read before is gone. Its views are of
  // `source`, which must outlive the reading, or of the formula's own text.
  void read(std::string_view source);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // The top-level sum (when ok).
  const Sum& top() const { return sums_[0]; }
  const Sum& sum(std::uint32_t i) const { return sums_[i]; }
  const Term& term(std::uint32_t i) const { return terms_[i]; }
  const Factor& factor(std::uint32_t i) const { return factors_[i]; }
  // The functions it references, in order of first appearance: every name
  // that is not T, P or a called function.
  const std::vector<std::string_view>& names() const { return names_; }

private:
  friend class Reader;
  std::vector<Sum> sums_;
  std::vector<Term> terms_;
  std::vector<Factor> factors_;
  std::vector<std::string_view> names_;
  std::string error_;
  std::string compact_; // the source without what is dropped, when it held any
};

// T or P, in either case: the variables, no functions.
bool variable(std::string_view name);

// A number written as zero (0, 0.0, 0E+05 ...).
bool iszero(std::string_view number);

} // namespace vellum::assessment
