/*
 * Reads an expression into an expanded sum of terms, each a decimal coefficient times a list of
 * factors, and prints such a sum in the listing's form. Expression::parse cleans the text and
 * hands it to Reader, whose methods descend from sum through term and factor to primary and
 * multiply out parentheses and powers on the way up. What can't be held that way is thrown as
 * Fail, which parse turns into the expression's error. Printer walks the finished sum, and
 * breaksof finds the signs in a printed form where a line may be split.
 */
#include "tdb/expression.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "driver/base/text.hpp"

namespace vellum::tdb {

// The first character isn't required to be a letter, so callers test that before they take the
// result as a name.
std::size_t nameend(std::string_view s, std::size_t i) {
  while (i < s.size() && (iscap(s[i]) || isdig(s[i]) || s[i] == '_'))
    ++i;
  return i;
}

// Takes every digit and point in a row, so "1.2.3" is one number here and is refused later by
// Decimal::parse. An E or D without digits after it stays outside the number.
std::size_t numberend(std::string_view s, std::size_t i, bool* listing) {
  const std::size_t n = s.size();
  std::size_t j = i;
  std::size_t point = std::string_view::npos;
  bool points = false; // more than one
  for (; j < n && (isdig(s[j]) || s[j] == '.'); ++j)
    if (s[j] == '.') {
      points = points || point != std::string_view::npos;
      point = j;
    }
  const std::size_t e = j; // the mantissa is s[i, e)
  if (j < n && (s[j] == 'E' || s[j] == 'D')) {
    std::size_t k = j + 1;
    if (k < n && (s[k] == '+' || s[k] == '-'))
      ++k;
    if (k < n && isdig(s[k])) {
      while (k < n && isdig(s[k]))
        ++k;
      j = k;
    }
  }
  if (listing) {
    bool& l = *listing;
    // True only for text that already looks as Decimal::put would write it: "100" and ".5" pass,
    // "0.5", "5." and "1.50" don't. A plain "0" is turned down as well.
    l = e > i && !points && s[i] != '0' && s[e - 1] != '.' && (point == std::string_view::npos || s[e - 1] != '0');
    // With an exponent field, one digit before the point and E, a sign and exactly two digits are
    // asked for: "1.2E+03" passes, "12E+03", "1.2D+03" and "1E-00" don't.
    if (l && j > e)
      l = point != i && (e - i == 1 || point == i + 1) && j == e + 4 && s[e] == 'E' &&
          (s[e + 1] == '+' || s[e + 1] == '-') && isdig(s[e + 2]) && isdig(s[e + 3]) &&
          !(s[e + 1] == '-' && s[e + 2] == '0' && s[e + 3] == '0');
  }
  return j;
}

// A negative power needs its parentheses: T**(-1). Power 1 writes nothing.
void putpower(std::string& out, int p) {
  if (p == 1)
    return;
  out += "**";
  out += p < 0 ? "(" + std::to_string(p) + ")" : std::to_string(p);
}

namespace {

// Thrown by the reader and its helpers, caught in Expression::parse. Without `malformed` the text
// is well formed but asks for something a sum of terms can't hold.
struct Fail {
  std::string why;
  bool malformed = false; // a syntax error
};

Sum single(Term t) {
  return Sum{std::move(t)};
}

Sum negate(Sum s) {
  for (Term& t : s)
    t.coef = -t.coef;
  return s;
}

// a times b, in place when b is a single term (the common case: a factor).
Sum product(Sum a, const Sum& b) {
  if (b.size() == 1) {
    const Term& y = b[0];
    for (Term& x : a) {
      if (!y.coef.one())
        x.coef = x.coef * y.coef;
      x.factors.insert(x.factors.end(), y.factors.begin(), y.factors.end());
    }
    return a;
  }
  // Tested before anything is built, so nested products can't grow past the bound first.
  if (a.size() * b.size() > kMaxTerms)
    throw Fail{"a product too large to expand"};
  Sum r;
  for (const Term& x : a)
    for (const Term& y : b) {
      Term t;
      t.coef = x.coef * y.coef;
      t.factors = x.factors;
      t.factors.insert(t.factors.end(), y.factors.begin(), y.factors.end());
      r.push_back(std::move(t));
    }
  return r;
}

// A pure number: one term without factors.
std::optional<Decimal> constant(const Sum& s) {
  if (s.size() == 1 && s[0].factors.empty())
    return s[0].coef;
  return std::nullopt;
}

Sum power(const Sum& base, const Sum& exponent) {
  const auto e = constant(exponent);
  if (!e)
    throw Fail{"a power that is not a number"};
  const auto n = e->whole();
  if (!n)
    throw Fail{"a power that is not a whole number (" + e->str() + ")"};
  if (*n == 0)
    return single(Term{});
  // (2*T)**(-2) takes the reciprocal .5, squares it to .25 and gives T the power -2. A coefficient
  // of exactly 1 skips that and its bound.
  if (base.size() == 1) {
    Term t = base[0];
    if (!t.coef.one()) {
      if (std::abs(*n) > kMaxNumberPower)
        throw Fail{"a power too large"};
      std::optional<Decimal> b = t.coef;
      if (*n < 0 && !(b = reciprocal(t.coef)))
        throw Fail{"a negative power of " + t.coef.str()};
      Decimal c = Decimal::of(1);
      for (int i = 0; i < std::abs(*n); ++i)
        c = c * *b;
      t.coef = c;
    }
    // A power of a power multiplies them, within bounds.
    for (Factor& f : t.factors) {
      // Widened first, since whole() allows nine digits and the product could overflow an int
      // before the test.
      const long long p = static_cast<long long>(f.power) * *n;
      if (p > kMaxFactorPower || p < -kMaxFactorPower)
        throw Fail{"a power too large"};
      f.power = static_cast<int>(p);
    }
    return single(std::move(t));
  }
  // Only small positive powers of a sum are multiplied out; r starts as the base, so the loop
  // makes *n - 1 products.
  if (*n < 0 || *n > kMaxSumPower)
    throw Fail{"a power of a sum"};
  Sum r = base;
  for (int i = 1; i < *n; ++i)
    r = product(std::move(r), base);
  return r;
}

// 1/b for a single term b: the reciprocal of its number and the negated
// powers of T and P.
Term inverse(const Term& b) {
  Term inv;
  // Division has to stay exact: by 4 it becomes times .25, by 3 it fails.
  const auto r = reciprocal(b.coef);
  if (!r)
    throw Fail{"a division by " + b.coef.str() + ", whose reciprocal does not end"};
  inv.coef = *r;
  for (const Factor& f : b.factors) {
    // Function names, LN and EXP can't be divided by; only T and P get a negated power.
    if (f.kind != Factor::Var)
      throw Fail{"a division by " + f.name};
    Factor g = f;
    g.power = -f.power;
    inv.factors.push_back(g);
  }
  return inv;
}

void multiply(Term& x, Term&& y) {
  if (!y.coef.one())
    x.coef = x.coef * y.coef;
  if (x.factors.empty() && !y.factors.empty())
    x.factors.reserve(4); // room for a term's usual few factors at once
  for (Factor& f : y.factors)
    x.factors.push_back(std::move(f));
}

// A factor's value: one term (the common case, kept out of a Sum) or a sum.
struct Value {
  Term term;
  Sum sum;
  bool isterm = true;
  Sum take() { return isterm ? single(std::move(term)) : std::move(sum); }
  static Value of(Sum s) {
    Value v;
    // A sum of one term goes back to the term form, which keeps later products on the short path
    // and lets it serve as a divisor.
    if (s.size() == 1) {
      v.term = std::move(s[0]);
    } else {
      v.sum = std::move(s);
      v.isterm = false;
    }
    return v;
  }
  // The member's name hides the function for sums, hence the qualified call.
  void negate() {
    if (isterm)
      term.coef = -term.coef;
    else
      sum = tdb::negate(std::move(sum));
  }
};

} // namespace

// Recursive descent over the text without blanks and "#", upper case.
class Reader {
public:
  // `out` receives the names and the LOG flag during reading, so after a failure it still holds
  // those met before it. The sum itself is returned by all().
  Reader(std::string text, Expression& out) : s_(std::move(text)), out_(out) {}

  Sum all() {
    Sum r = sum(0);
    // sum() stops at the first character it can't use, such as the ")" in "T)"; leftover text is a
    // syntax error.
    if (i_ != s_.size())
      throw Fail{std::string("an unexpected \"") + s_[i_] + "\"", true};
    return r;
  }

private:
  bool at(char c) const { return i_ < s_.size() && s_[i_] == c; }
  bool at2(const char* two) const { return i_ + 1 < s_.size() && s_[i_] == two[0] && s_[i_ + 1] == two[1]; }

  // A run of signs, folded: true for minus.
  bool signs() {
    bool neg = false;
    while (at('+') || at('-'))
      neg ^= s_[i_++] == '-';
    return neg;
  }

  Sum sum(int depth) {
    // Each parenthesis and function call adds one to the depth, which bounds the recursion.
    if (depth > kMaxDepth)
      throw Fail{"parentheses nested too deep"};
    Sum r;
    r.reserve(8); // room for the terms of most expressions at once
    bool neg = signs();
    for (;;) {
      Value t = term(depth);
      // The sign is applied after the whole term, powers included: -T**2 is -(T**2).
      if (neg)
        t.negate();
      if (t.isterm)
        r.push_back(std::move(t.term));
      else
        r.insert(r.end(), t.sum.begin(), t.sum.end());
      if (r.size() > kMaxTerms)
        throw Fail{"an expression too large"};
      if (!at('+') && !at('-'))
        return r;
      neg = signs();
    }
  }

  Value term(int depth) {
    Value r = factor(depth);
    for (;;) {
      // factor() has already taken one power, so this is T**2**3. (T**2)**3 is accepted, through
      // power(). The test has to precede the one for a single "*".
      if (at2("**"))
        throw Fail{"a power of a power"};
      const bool times = at('*');
      if (!times && !at('/'))
        return r;
      ++i_;
      const bool neg = signs();
      // One operand at a time, so operators group from the left: A/T*B is (A/T)*B.
      Value f = factor(depth);
      if (neg)
        f.negate();
      if (r.isterm && f.isterm) {
        multiply(r.term, times ? std::move(f.term) : inverse(f.term));
      } else if (times) {
        r = Value::of(product(r.take(), f.take()));
      } else {
        // A sum can be divided, as in (T+1)/2, but not be the divisor; the check comes first
        // because f.term is unused for a sum.
        if (!f.isterm)
          throw Fail{"a division by a sum"};
        r = Value::of(product(r.take(), single(inverse(f.term))));
      }
    }
  }

  Value factor(int depth) {
    Value base = primary(depth);
    if (at2("**")) {
      i_ += 2;
      const bool neg = signs();
      // The exponent is a primary with an optional sign, so T**-1 and T**(-1) read alike.
      Value e = primary(depth);
      if (neg)
        e.negate();
      base = Value::of(power(base.take(), e.take()));
    }
    return base;
  }

  Value primary(int depth) {
    if (i_ == s_.size())
      throw Fail{"an expression that ends too early", true};
    const char c = s_[i_];
    if (c == '(') {
      ++i_;
      Sum r = sum(depth + 1);
      if (!at(')'))
        throw Fail{"a \"(\" without its \")\"", true};
      ++i_;
      return Value::of(std::move(r));
    }
    Value v;
    if (isdig(c) || c == '.') {
      v.term.coef = numeral();
      return v;
    }
    if (iscap(c)) {
      const std::size_t j = nameend(s_, i_);
      std::string name = s_.substr(i_, j - i_);
      i_ = j;
      if (at('('))
        return call(name, depth);
      Factor f;
      // T and P are variables; any other name is a reference, recorded once in order of first use.
      f.kind = name == "T" || name == "P" ? Factor::Var : Factor::Name;
      if (f.kind == Factor::Name && std::find(out_.names_.begin(), out_.names_.end(), name) == out_.names_.end())
        out_.names_.push_back(name);
      f.name = std::move(name);
      v.term.factors.reserve(4); // room for the factors it is multiplied by
      v.term.factors.push_back(std::move(f));
      return v;
    }
    throw Fail{std::string("an unexpected \"") + c + "\"", true};
  }

  Value call(const std::string& name, int depth) {
    std::string fn = name;
    // LOG is kept as LN, with log_ remembering that it was written.
    if (fn == "LOG") {
      out_.log_ = true;
      fn = "LN";
    }
    if (fn != "LN" && fn != "EXP")
      throw Fail{"the function " + name};
    ++i_;
    Factor f;
    f.kind = Factor::Func;
    f.name = fn;
    // The argument is kept as a sum of its own inside the factor and isn't multiplied out with the
    // rest.
    f.inner = sum(depth + 1);
    if (!at(')'))
      throw Fail{"a \"(\" without its \")\"", true};
    ++i_;
    Value v;
    v.term.factors.push_back(std::move(f));
    return v;
  }

  Decimal numeral() {
    const std::size_t j = numberend(s_, i_);
    auto d = Decimal::parse(std::string_view(s_).substr(i_, j - i_));
    if (!d)
      throw Fail{"the number " + s_.substr(i_, j - i_), true};
    i_ = j;
    return std::move(*d);
  }

  std::string s_;
  std::size_t i_ = 0;
  Expression& out_;
};

Expression Expression::parse(std::string_view source) {
  Expression e;
  std::string text;
  // Blanks go wherever they stand, even inside a number, and a reference with "#" becomes the same
  // name as one without.
  for (char c : source)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '#')
      text += upcase(c);
  if (text.empty()) {
    e.error_ = "an empty expression";
    return e;
  }
  try {
    Reader reader(std::move(text), e);
    e.sum_ = reader.all();
  } catch (const Fail& f) {
    // sum_ is assigned only when the reader succeeds, so it stays empty here.
    e.error_ = f.why;
    e.malformed_ = f.malformed;
  }
  return e;
}

namespace {

// `rename` may be null, and names are then printed as they are. It also reaches names inside LN
// and EXP, since factor() and sum() call each other.
struct Printer {
  const std::function<const std::string&(const std::string&)>* rename;
  Printed out;

  // A number's magnitude: its sign is written as the term's.
  void num(const Decimal& d) {
    // Only the exponent form is limited to two digits. The error is noted and printing goes on, so
    // the caller has to look at it before using the text.
    if (d.eform && !d.zero() && std::abs(d.sciexp()) > 99) {
      std::string shown;
      d.put(shown, false);
      out.error = "the number " + shown + ", whose exponent has more than two digits";
    }
    d.put(out.text, false);
  }

  void pow(int p) { putpower(out.text, p); }

  void factor(const Factor& f) {
    if (f.kind == Factor::Func) {
      out.text += f.name + "(";
      sum(f.inner, false);
      out.text += ")";
    } else if (f.kind == Factor::Name && rename) {
      out.text += (*rename)(f.name);
    } else {
      out.text += f.name;
    }
    pow(f.power);
  }

  // Every term with its sign; inside a function's parentheses the first
  // term drops a "+".
  void sum(const Sum& s, bool top) {
    bool first = true;
    for (const Term& t : s) {
      const bool neg = t.coef.neg;
      if (neg)
        out.text += '-';
      else if (top || !first)
        out.text += '+';
      first = false;
      // A magnitude of 1 is left out when factors follow: -1*T prints "-T", while a lone 1 prints
      // "+1".
      const bool showcoef = !(t.coef.unit() && !t.factors.empty()) || t.factors.empty();
      if (showcoef)
        num(t.coef);
      bool sep = showcoef;
      for (const Factor& f : t.factors) {
        if (f.power == 0)
          continue;
        if (sep)
          out.text += '*';
        factor(f);
        sep = true;
      }
    }
  }
};

} // namespace

std::vector<std::size_t> breaksof(std::string_view form) {
  std::vector<std::size_t> breaks;
  for (std::size_t i = 0; i < form.size();) {
    const char c = form[i];
    if (iscap(c)) { // a name, digits and "_" included
      i = nameend(form, i);
    } else if (isdig(c) || c == '.') { // a number, its exponent field included
      i = numberend(form, i);
    } else {
      // Left out are the leading sign and one right after "(", as in T**(-1); exponent signs were
      // skipped with their numbers. "+1.5E+03*T-2*P**(-1)" gives only position 10.
      if ((c == '+' || c == '-') && i > 0 && form[i - 1] != '(')
        breaks.push_back(i);
      ++i;
    }
  }
  return breaks;
}

Printed Expression::print(const std::function<const std::string&(const std::string&)>* rename) const {
  Printer p{rename, {}};
  // At the top level the first term keeps its "+"; an expression that failed to parse prints as
  // empty text.
  p.sum(sum_, true);
  return std::move(p.out);
}

} // namespace vellum::tdb
