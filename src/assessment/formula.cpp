/*
 * Parses one expression into three flat lists of sums, terms and factors joined by index.
 * Formula::read empties the lists, strips the dropped characters and runs a Reader, which descends
 * from sum through term and factor to primary and returns to sum for groups and call arguments.
 * Its methods share one position, i_, that only moves forward, and append straight into the
 * Formula. An error stores its message there and unwinds every level at once, after which read
 * leaves no partial tree.
 */
#include "assessment/formula.hpp"

#include <algorithm>

namespace vellum::assessment {

namespace {

// Parentheses and powers nest at most this deep: deeper is out of any
// assessment, and the reader's own depth stays bounded.
constexpr int kDepth = 64;

bool digit(char c) {
  return c >= '0' && c <= '9';
}
bool letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool namechar(char c) {
  return letter(c) || digit(c) || c == '_';
}
bool dropped(char c) {
  return c == ' ' || c == '#' || c == '\t' || c == '\r' || c == '\n';
}

// Carries nothing: fail() puts the message in the Formula before throwing, and Formula::read
// catches it.
struct Failed {};

} // namespace

// Recursive descent over the text without what is dropped.
class Reader {
public:
  // Reader stands outside the unnamed namespace because Formula's friend declaration names the
  // Reader of the enclosing one.
  Reader(std::string_view s, Formula& f) : s_(s), f_(f) {}

  void run() {
    if (s_.empty())
      fail("an empty expression");
    // The top-level sum must be the first entry, since top() returns sums_[0].
    f_.sums_.emplace_back();
    sum(0, 0);
    if (i_ < s_.size())
      fail(s_[i_] == ')' ? "a \")\" that no \"(\" opens"
                         : "\"" + std::string(1, s_[i_]) + "\" where a sign was expected");
  }

private:
  [[noreturn]] void fail(std::string what) {
    if (f_.error_.empty())
      f_.error_ = std::move(what);
    throw Failed{};
  }
  bool at(char c) const { return i_ < s_.size() && s_[i_] == c; }
  bool at2(char a, char b) const { return i_ + 1 < s_.size() && s_[i_] == a && s_[i_ + 1] == b; }
  // A run of signs: true when it makes a minus.
  bool signs(bool& any) {
    bool neg = false;
    any = false;
    while (at('+') || at('-')) {
      // Each minus flips the result, so "-+-" gives false; `any` still tells the caller that a
      // sign was there.
      neg ^= s_[i_] == '-';
      any = true;
      ++i_;
    }
    return neg;
  }
  std::uint32_t newterm(bool neg) {
    // Callers keep indexes, not references: nested parts append to the same lists, and growth may
    // move the entries.
    f_.terms_.push_back({neg, kNone, kNone});
    return static_cast<std::uint32_t>(f_.terms_.size() - 1);
  }
  std::uint32_t newfactor() {
    f_.factors_.emplace_back();
    return static_cast<std::uint32_t>(f_.factors_.size() - 1);
  }
  std::uint32_t newsum() {
    f_.sums_.emplace_back();
    return static_cast<std::uint32_t>(f_.sums_.size() - 1);
  }
  // The terms of sum `at`.
  void sum(std::uint32_t at, int depth) {
    // Sixty-four nested parentheses pass and the next one fails; a group used as an exponent
    // counts twice, once for the power and once for itself.
    if (depth > kDepth)
      fail("an expression nested too deeply");
    bool any = false;
    std::uint32_t last = kNone;
    bool neg = signs(any);
    for (;;) {
      const std::uint32_t t = newterm(neg);
      if (last == kNone)
        f_.sums_[at].first = t;
      else
        f_.terms_[last].next = t;
      last = t;
      term(t, depth);
      // Without a sign no further term can follow, so the sum ends here and its caller judges the
      // next character.
      neg = signs(any);
      if (!any)
        return;
    }
  }
  void term(std::uint32_t t, int depth) {
    std::uint32_t last = kNone;
    for (bool divides = false;;) {
      // A sign after "*" or "/" (3*-T) is the term's: a*(-b) = -(a*b).
      bool any = false;
      // The first factor is skipped because sum() already took the signs before it. In -3*-T the
      // second minus flips neg back to false.
      if (last != kNone)
        f_.terms_[t].neg ^= signs(any);
      const std::uint32_t f = newfactor();
      f_.factors_[f].divides = divides;
      if (last == kNone)
        f_.terms_[t].first = f;
      else
        f_.factors_[last].next = f;
      last = f;
      factor(f, depth);
      // Tested before the single "*", which would otherwise match the first half of "**" in
      // A**B**C.
      if (at2('*', '*'))
        fail("\"**\" after a power");
      if (at('*') || at('/')) {
        // Holds for the next factor alone: in A/B*C, B divides and C does not.
        divides = s_[i_] == '/';
        ++i_;
        continue;
      }
      return;
    }
  }
  void factor(std::uint32_t f, int depth) {
    primary(f, depth);
    if (!at2('*', '*'))
      return;
    i_ += 2;
    bool any = false;
    // The sign goes to the exponent's own term, so T**-2 keeps the base's term positive.
    const bool neg = signs(any);
    const std::uint32_t p = newsum();
    f_.factors_[f].power = p;
    const std::uint32_t t = newterm(neg);
    f_.sums_[p].first = t;
    const std::uint32_t base = newfactor();
    f_.terms_[t].first = base;
    // Takes one primary and no more: in T**2*P the exponent is 2, and P becomes the term's next
    // factor.
    primary(base, depth + 1);
  }
  void primary(std::uint32_t f, int depth) {
    if (i_ == s_.size())
      fail("the expression ends where a number or a name was expected");
    const char c = s_[i_];
    if (digit(c) || c == '.') {
      number(f);
      return;
    }
    if (c == '(') {
      ++i_;
      const std::uint32_t g = newsum();
      f_.factors_[f].kind = Factor::Group;
      f_.factors_[f].args = g;
      sum(g, depth + 1);
      close();
      return;
    }
    if (!letter(c))
      fail("\"" + std::string(1, c) + "\" where a number or a name was expected");
    const std::size_t a = i_;
    while (i_ < s_.size() && namechar(s_[i_]))
      ++i_;
    const std::string_view name = s_.substr(a, i_ - a);
    f_.factors_[f].text = name;
    if (at('(')) {
      ++i_;
      f_.factors_[f].kind = Factor::Call;
      std::uint32_t last = kNone;
      do {
        const std::uint32_t g = newsum();
        if (last == kNone)
          f_.factors_[f].args = g;
        else
          f_.sums_[last].next = g;
        last = g;
        // At least one argument is needed: F() fails in primary(), which finds ")" where a number
        // or a name must stand.
        sum(g, depth + 1);
      } while (at(',') && (++i_, true));
      close();
      return;
    }
    f_.factors_[f].kind = Factor::Name;
    // Called functions have returned above, so they are not listed here; a repeated name is listed
    // once.
    if (!variable(name) && std::find(f_.names_.begin(), f_.names_.end(), name) == f_.names_.end())
      f_.names_.push_back(name);
  }
  void close() {
    if (!at(')'))
      fail("a \"(\" that no \")\" closes");
    ++i_;
  }
  // Digits and one point, then an exponent field when E or D, an optional
  // sign and a digit follow.
  void number(std::uint32_t f) {
    const std::size_t a = i_;
    bool point = false, digits = false;
    while (i_ < s_.size() && (digit(s_[i_]) || (s_[i_] == '.' && !point))) {
      point |= s_[i_] == '.';
      digits |= s_[i_] != '.';
      ++i_;
    }
    if (!digits)
      fail("a point without digits");
    // The letter is consumed only together with its digits. "2E" therefore ends at 2, and the
    // check below rejects it for the E that follows.
    if (i_ < s_.size() && (s_[i_] == 'E' || s_[i_] == 'D' || s_[i_] == 'e' || s_[i_] == 'd')) {
      std::size_t j = i_ + 1;
      if (j < s_.size() && (s_[j] == '+' || s_[j] == '-'))
        ++j;
      if (j < s_.size() && digit(s_[j])) {
        while (j < s_.size() && digit(s_[j]))
          ++j;
        i_ = j;
      }
    }
    f_.factors_[f].kind = Factor::Number;
    f_.factors_[f].text = s_.substr(a, i_ - a);
    // Catches what runs on without an operator, such as 2T or the second point of 1.5.2, quoting
    // one character past the number.
    if (i_ < s_.size() && (digit(s_[i_]) || s_[i_] == '.' || letter(s_[i_])))
      fail("a malformed number \"" + std::string(s_.substr(a, i_ + 1 - a)) + "\"");
  }

  std::string_view s_;
  Formula& f_;
  std::size_t i_ = 0;
};

void Formula::read(std::string_view source) {
  sums_.clear();
  terms_.clear();
  factors_.clear();
  names_.clear();
  error_.clear();
  // The copy is made only when something must go; otherwise the tree views the caller's text
  // directly. A later read may overwrite compact_, so no view survives it.
  if (std::any_of(source.begin(), source.end(), dropped)) {
    compact_.clear();
    for (char c : source)
      if (!dropped(c))
        compact_ += c;
    source = compact_;
  }
  Reader r(source, *this);
  try {
    r.run();
  } catch (const Failed&) {
    // With the lists empty, top() has no entry to return, so callers must test ok() first. names_
    // still holds the names met before the error.
    sums_.clear();
    terms_.clear();
    factors_.clear();
  }
}

bool variable(std::string_view name) {
  return name == "T" || name == "P" || name == "t" || name == "p";
}

// Looks only at the digits before the exponent: 0.0E+05 is zero, 0.01 is not. A sign makes the
// answer false, and empty text gives true.
bool iszero(std::string_view number) {
  for (char c : number) {
    if (c == 'E' || c == 'D' || c == 'e' || c == 'd')
      break;
    if (c != '0' && c != '.')
      return false;
  }
  return true;
}

} // namespace vellum::assessment
