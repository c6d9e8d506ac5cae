/*
 * Computes an expression's value and its first two derivatives in T while the grammar reads it,
 * without building a tree. run() gives the grammar an Evaluator as its sink; sums, groups and
 * calls each push a node. Operands arrive through factor(), which joins them to the current term;
 * termend() adds the term to its sum, and sumend() hands the sum to the node around it or, for the
 * outermost one, to the result. After a failure the later handlers do nothing, since the stack may
 * no longer match the text.
 */
#include "expressions/evaluate.hpp"

#include <charconv>
#include <cmath>
#include <vector>

#include "base/text.hpp"
#include "expressions/grammar.hpp"

namespace vellum::expressions {

namespace {

Jet operator+(Jet a, Jet b) {
  return {a.v + b.v, a.d1 + b.d1, a.d2 + b.d2};
}
Jet operator-(Jet a) {
  return {-a.v, -a.d1, -a.d2};
}
// The product rule applied twice. T*T at 3 is {3, 1, 0} times itself and gives {9, 6, 2}.
Jet operator*(Jet a, Jet b) {
  return {a.v * b.v, a.d1 * b.v + a.v * b.d1, a.d2 * b.v + 2 * a.d1 * b.d1 + a.v * b.d2};
}

// The evaluator: a stack of the sums being read, each with the term it is
// at, as the grammar tells what it meets. The first thing that has no
// value is said once; nothing is evaluated after it.
class Evaluator {
public:
  Evaluator(double t, Values& values) : t_(t), values_(values) { stack_.reserve(8); }
  const std::string& why() const { return why_; }
  Jet result() const { return result_; }

  void sumbegin() {
    if (ok())
      stack_.emplace_back();
  }
  void sumend() {
    if (!ok())
      return;
    // Copied before the pop destroys the node; what is then on top is the group or call around
    // this sum.
    const Jet s = stack_.back().sum;
    stack_.pop_back();
    if (stack_.empty()) {
      result_ = s;
    } else {
      Node& n = stack_.back();
      // Only the first argument is kept; the others are just counted, for callend() to refuse.
      if (n.arguments++ == 0)
        n.inside = s;
    }
  }
  void termbegin(bool neg) {
    if (!ok())
      return;
    Node& n = stack_.back();
    n.neg = neg;
    // Makes the next factor replace the previous term's value, so `term` needs no reset.
    n.first = true;
  }
  void termflip() {
    if (ok())
      stack_.back().flip = true;
  }
  void termend() {
    if (!ok())
      return;
    Node& n = stack_.back();
    n.sum = n.sum + (n.neg ? -n.term : n.term);
  }
  void number(std::string_view text, std::size_t mantissa, bool divides, bool powered) {
    if (!ok())
      return;
    // An exponent field of D is one of E.
    std::string_view digits = text;
    // Outlives the block because `digits` may view it. For 1.5D3 `mantissa` is 3, the index of the
    // D, which from_chars would not take.
    std::string withe;
    if (mantissa < text.size() && (text[mantissa] == 'D' || text[mantissa] == 'd')) {
      withe.assign(text);
      withe[mantissa] = 'E';
      digits = withe;
    }
    double x = 0;
    const auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), x);
    if (err != std::errc() || end != digits.data() + digits.size() || !std::isfinite(x))
      return fail("the number " + std::string(text) + " is too large");
    factor({x, 0, 0}, divides, powered);
  }
  void name(std::string_view text, bool divides, bool powered) {
    if (!ok())
      return;
    Jet v;
    // T and P are settled before `values_` is asked. T is the variable, with slope 1; P is a
    // constant.
    if (named(text, "T"))
      v = {t_, 1, 0};
    else if (named(text, "P"))
      v = {kPressure, 0, 0};
    else if (!values_.value(text, v))
      return fail("the function " + std::string(text) + " has no value");
    factor(v, divides, powered);
  }
  void callbegin(std::string_view text, bool divides) {
    if (!ok())
      return;
    Node& c = stack_.emplace_back();
    c.divides = divides;
    if (named(text, "LN") || named(text, "LOG"))
      c.fn = Ln;
    else if (named(text, "EXP"))
      c.fn = Exp;
    else if (named(text, "SQRT"))
      c.fn = Sqrt;
    else
      fail("the function " + std::string(text) + " is none that can be evaluated");
  }
  void callend(bool powered) {
    if (!ok())
      return;
    const Node c = stack_.back();
    stack_.pop_back();
    if (c.arguments != 1)
      return fail("a function of " + std::to_string(c.arguments) + " arguments");
    const Jet a = c.inside;
    Jet v;
    if (c.fn == Ln) {
      // Negated so that a NaN is refused too.
      if (!(a.v > 0))
        return fail("the logarithm of " + shown(a.v));
      v = {std::log(a.v), a.d1 / a.v, (a.d2 * a.v - a.d1 * a.d1) / (a.v * a.v)};
    } else if (c.fn == Exp) {
      const double e = std::exp(a.v);
      v = {e, e * a.d1, e * (a.d2 + a.d1 * a.d1)};
    } else {
      // A root of 0 is refused as well, since both derivatives divide by it.
      if (!(a.v > 0))
        return fail("the square root of " + shown(a.v));
      const double r = std::sqrt(a.v);
      v = {r, a.d1 / (2 * r), a.d2 / (2 * r) - a.d1 * a.d1 / (4 * r * a.v)};
    }
    factor(v, c.divides, powered);
  }
  void groupbegin(bool divides) {
    if (ok())
      stack_.emplace_back().divides = divides;
  }
  void groupend(bool powered) {
    if (!ok())
      return;
    const Node g = stack_.back();
    stack_.pop_back();
    factor(g.inside, g.divides, powered);
  }
  void powerbegin(bool neg) {
    if (!ok())
      return;
    // Until powerend(), the operand that reaches this node is the exponent; one in parentheses is
    // worked out on nodes above it first.
    stack_.back().exponent = true;
    stack_.back().exponentneg = neg;
  }
  void powerend() {
    if (!ok())
      return;
    Node& n = stack_.back();
    // Cleared before the factor() call below, which would otherwise store the result as an
    // exponent.
    n.exponent = false;
    const Jet e = n.exponentneg ? -n.power : n.power;
    const Jet b = n.base;
    Jet v;
    if (e.d1 == 0 && e.d2 == 0 && e.v == std::round(e.v) && std::abs(e.v) <= 1000) {
      // A whole power: defined for every base but 0 to a negative power.
      const double k = e.v;
      if (b.v == 0 && k < 0)
        return fail("a division by 0");
      // Powers 0 and 1 are set apart because at base 0 the formulas would multiply 0 by an
      // infinite power and give NaN. T**-1 at 2 gives {0.5, -0.25, 0.25}.
      const double p1 = k == 0 ? 0 : k * std::pow(b.v, k - 1);
      const double p2 = k == 0 || k == 1 ? 0 : k * (k - 1) * std::pow(b.v, k - 2);
      v = {std::pow(b.v, k), p1 * b.d1, p2 * b.d1 * b.d1 + p1 * b.d2};
    } else {
      // b**e as exp(e ln b), for a base above 0.
      if (!(b.v > 0))
        return fail(shown(b.v) + " to the power " + shown(e.v));
      // ln b as a jet, so that the product with `e` carries the derivatives of both base and
      // exponent.
      const Jet l{std::log(b.v), b.d1 / b.v, (b.d2 * b.v - b.d1 * b.d1) / (b.v * b.v)};
      const Jet x = e * l;
      const double p = std::pow(b.v, e.v);
      v = {p, p * x.d1, p * (x.d2 + x.d1 * x.d1)};
    }
    // The division noted with the base takes effect only now: in 8/T**2 the whole power divides.
    factor(v, n.basedivides, false);
  }

private:
  enum Fn { Ln, Exp, Sqrt };
  // A sum being read, with the term it is at; or a group or a call while
  // its inside is read.
  struct Node {
    Jet sum;
    bool neg = false, first = true, flip = false;
    Jet term;
    bool exponent = false, exponentneg = false;
    Jet base, power;
    bool basedivides = false;
    bool divides = false;
    Fn fn = Ln;
    Jet inside;        // a group's sum, a call's (first) argument
    int arguments = 0; // a call's
  };

  bool ok() const { return why_.empty(); }
  void fail(std::string why) {
    if (why_.empty())
      why_ = std::move(why);
  }
  static std::string shown(double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", x);
    return buf;
  }

  // Takes a finished operand as an exponent, as a base waiting for its exponent, or as a factor of
  // the term, tested in that order. A base leaves a pending sign turn for the power's result, so
  // 3*-T**2 is -(3*T**2).
  void factor(Jet v, bool divides, bool powered) {
    Node& n = stack_.back();
    if (n.exponent) {
      n.power = v;
      return;
    }
    if (powered) {
      n.base = v;
      n.basedivides = divides;
      return;
    }
    if (n.flip) {
      v = -v;
      n.flip = false;
    }
    if (n.first) {
      n.term = v;
      n.first = false;
      return;
    }
    if (!divides) {
      n.term = n.term * v;
      return;
    }
    if (v.v == 0)
      return fail("a division by 0");
    // The quotient rule from a = q*v. The term is replaced only at the end because `a` refers to
    // it. 1/T at 2 gives 0.5, -0.25 and 0.25.
    const Jet& a = n.term;
    const double q = a.v / v.v;
    const double q1 = (a.d1 - q * v.d1) / v.v;
    const double q2 = (a.d2 - 2 * q1 * v.d1 - q * v.d2) / v.v;
    n.term = {q, q1, q2};
  }

  double t_;
  Values& values_;
  std::vector<Node> stack_;
  Jet result_;
  std::string why_;
};

} // namespace

namespace {

// Runs the evaluator over a compacted text that a NUL follows.
bool run(std::string_view text, double t, Values& values, Jet& out, std::string& why) {
  Evaluator sink(t, values);
  // A failure in the sink does not stop the reader, so a text that is also malformed is reported
  // in the grammar's words.
  if (!Grammar<Evaluator>(text, sink, why).run())
    return false;
  if (!sink.why().empty()) {
    why = sink.why();
    return false;
  }
  out = sink.result();
  // Catches overflow from any step above. `out` is already written by then, so it counts only when
  // true is returned.
  if (!std::isfinite(out.v) || !std::isfinite(out.d1) || !std::isfinite(out.d2)) {
    why = "a value too large";
    return false;
  }
  return true;
}

} // namespace

bool evaluate(std::string_view expr, double t, Values& values, Jet& out, std::string& why) {
  // Holds the characters that the compacted view points into, so it must last through run().
  std::string room;
  return run(compacted(expr, room), t, values, out, why);
}

bool evaluatecompacted(const std::string& expr, double t, Values& values, Jet& out, std::string& why) {
  return run(expr, t, values, out, why);
}

} // namespace vellum::expressions
