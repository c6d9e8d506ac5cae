#include "tdb/expression.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "base/text.hpp"
#include "expressions/grammar.hpp"

namespace vellum::tdb {

// The first character isn't required to be a letter, so callers test that before they take the
// result as a name.
std::size_t nameend(std::string_view s, std::size_t i) {
  while (i < s.size() && (iscap(s[i]) || isdig(s[i]) || s[i] == '_'))
    ++i;
  return i;
}

std::size_t numberend(std::string_view s, std::size_t i) {
  const std::size_t n = s.size();
  std::size_t j = i;
  while (j < n && (isdig(s[j]) || s[j] == '.'))
    ++j;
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

// What the listing cannot hold, said as the terms are built.
struct Fail {
  std::string why;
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

// The term builder: told by the grammar what it meets, it builds the terms
// of the sum as the listing prints them. What the listing cannot hold (a
// function other than LN and EXP, a power that is no whole number, a
// division by a sum...) it says once, and then builds no more.
class Builder {
public:
  explicit Builder(Expression& out) : out_(out) {}

  // The terms; what cannot be written, when why() is not empty.
  Sum take() { return std::move(result_); }
  const std::string& why() const { return why_; }

  void sumbegin() {
    if (failed())
      return;
    stack_.emplace_back();
    stack_.back().sum.reserve(8); // room for the terms of most expressions at once
  }
  void sumend() {
    if (failed())
      return;
    Sum s = std::move(stack_.back().sum);
    stack_.pop_back();
    if (stack_.empty())
      result_ = std::move(s);
    else if (stack_.back().call)
      stack_.back().args.push_back(std::move(s));
    else
      stack_.back().inside = std::move(s);
  }
  void termbegin(bool neg) {
    if (failed())
      return;
    Node& n = stack_.back();
    n.neg = neg;
    n.first = true;
  }
  void termflip() {
    if (!failed())
      stack_.back().flip = true;
  }
  void termend() {
    if (failed())
      return;
    Node& n = stack_.back();
    if (n.neg)
      n.term.negate();
    if (n.term.isterm)
      n.sum.push_back(std::move(n.term.term));
    else
      n.sum.insert(n.sum.end(), n.term.sum.begin(), n.term.sum.end());
    if (n.sum.size() > kMaxTerms)
      fail("an expression too large");
  }
  void number(std::string_view text, std::size_t, bool divides, bool powered) {
    if (failed())
      return;
    Value v;
    v.term.coef = *Decimal::parse(text); // the grammar read it as a number
    factor(std::move(v), divides, powered);
  }
  void name(std::string_view text, bool divides, bool powered) {
    if (failed())
      return;
    std::string name = upcased(text);
    Factor f;
    f.kind = name == "T" || name == "P" ? Factor::Var : Factor::Name;
    if (f.kind == Factor::Name && std::find(out_.names_.begin(), out_.names_.end(), name) == out_.names_.end())
      out_.names_.push_back(name);
    f.name = std::move(name);
    Value v;
    v.term.factors.reserve(4); // room for the factors it is multiplied by
    v.term.factors.push_back(std::move(f));
    factor(std::move(v), divides, powered);
  }
  void callbegin(std::string_view text, bool divides) {
    if (failed())
      return;
    std::string fn = upcased(text);
    if (fn == "LOG") {
      out_.log_ = true;
      fn = "LN";
    }
    if (fn != "LN" && fn != "EXP")
      return fail("the function " + upcased(text));
    Node& c = stack_.emplace_back();
    c.call = true;
    c.divides = divides;
    c.fn = std::move(fn);
  }
  void callend(bool powered) {
    if (failed())
      return;
    Node c = std::move(stack_.back());
    stack_.pop_back();
    if (c.args.size() != 1)
      return fail("the function " + c.fn + " of " + std::to_string(c.args.size()) + " arguments");
    Factor f;
    f.kind = Factor::Func;
    f.name = std::move(c.fn);
    f.inner = std::move(c.args[0]);
    Value v;
    v.term.factors.push_back(std::move(f));
    factor(std::move(v), c.divides, powered);
  }
  void groupbegin(bool divides) {
    if (!failed())
      stack_.emplace_back().divides = divides;
  }
  void groupend(bool powered) {
    if (failed())
      return;
    Node g = std::move(stack_.back());
    stack_.pop_back();
    factor(Value::of(std::move(g.inside)), g.divides, powered);
  }
  void powerbegin(bool neg) {
    if (failed())
      return;
    stack_.back().exponent = true;
    stack_.back().exponentneg = neg;
  }
  void powerend() {
    if (failed())
      return;
    Node& n = stack_.back();
    n.exponent = false;
    Value e = std::move(n.power);
    if (n.exponentneg)
      e.negate();
    try {
      factor(Value::of(tdb::power(n.base.take(), e.take())), n.basedivides, false);
    } catch (const Fail& f) {
      fail(f.why);
    }
  }

private:
  // A sum being read, with the term it is at; or what a group or a call
  // holds while its inside is read.
  struct Node {
    Sum sum;
    bool neg = false;                           // the sign of the term it is at
    bool first = true;                          // no factor of the term yet
    bool flip = false;                          // a sign after "*" or "/": the next factor negated
    Value term;                                 // the term's product so far
    bool exponent = false, exponentneg = false; // reading a power's exponent
    Value base, power;                          // a factor raised to a power, and its exponent
    bool basedivides = false;
    bool call = false; // a call, or a group
    bool divides = false;
    std::string fn;
    std::vector<Sum> args; // a call's arguments
    Sum inside;            // a group's sum
  };

  bool failed() const { return !why_.empty(); }
  void fail(std::string why) {
    if (why_.empty())
      why_ = std::move(why);
  }

  // A factor read, into the term of the sum it is in: held when a power
  // follows it, the exponent when it is one.
  void factor(Value v, bool divides, bool powered) {
    Node& n = stack_.back();
    if (n.exponent) {
      n.power = std::move(v);
      return;
    }
    if (powered) {
      n.base = std::move(v);
      n.basedivides = divides;
      return;
    }
    if (n.flip) {
      v.negate();
      n.flip = false;
    }
    if (n.first) {
      n.term = std::move(v);
      n.first = false;
      return;
    }
    try {
      Value& r = n.term;
      if (r.isterm && v.isterm) {
        multiply(r.term, divides ? inverse(v.term) : std::move(v.term));
      } else if (!divides) {
        r = Value::of(product(r.take(), v.take()));
      } else {
        if (!v.isterm)
          throw Fail{"a division by a sum"};
        r = Value::of(product(r.take(), single(inverse(v.term))));
      }
    } catch (const Fail& f) {
      fail(f.why);
    }
  }

  Expression& out_;
  std::vector<Node> stack_;
  Sum result_;
  std::string why_;
};

Expression Expression::parse(std::string_view source) {
  Expression e;
  std::string room, error;
  const std::string_view text = expressions::compacted(source, room);
  if (text.empty()) {
    e.error_ = "an empty expression";
    return e;
  }
  Builder builder(e);
  if (!expressions::Grammar<Builder>(text, builder, error).run()) {
    e.error_ = std::move(error);
    e.malformed_ = true;
    e.names_.clear();
    e.log_ = false;
  } else if (!builder.why().empty()) {
    e.error_ = builder.why();
  } else {
    e.sum_ = builder.take();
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
