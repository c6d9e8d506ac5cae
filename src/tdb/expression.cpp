#include "tdb/expression.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "driver/base/text.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vellum::tdb {

namespace {

constexpr int kMaxDepth = 100;
constexpr std::size_t kMaxTerms = 4096;

// Where the name that begins at `i` ends: capitals, digits and "_".
std::size_t nameend(std::string_view s, std::size_t i) {
  while (i < s.size() && (iscap(s[i]) || isdig(s[i]) || s[i] == '_'))
    ++i;
  return i;
}

// Where the number that begins at `i` ends: digits and points, then an
// exponent field (E or D, an optional sign and digits) when one follows.
std::size_t numberend(std::string_view s, std::size_t i) {
  while (i < s.size() && (isdig(s[i]) || s[i] == '.'))
    ++i;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'D')) {
    std::size_t k = i + 1;
    if (k < s.size() && (s[k] == '+' || s[k] == '-'))
      ++k;
    if (k < s.size() && isdig(s[k])) {
      while (k < s.size() && isdig(s[k]))
        ++k;
      i = k;
    }
  }
  return i;
}

// A factor's power as the listing writes it: nothing for 1, "**2", "**(-1)".
void putpower(std::string& out, int p) {
  if (p == 1)
    return;
  out += "**";
  out += p < 0 ? "(" + std::to_string(p) + ")" : std::to_string(p);
}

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
  if (base.size() == 1) {
    Term t = base[0];
    if (!t.coef.one()) {
      if (std::abs(*n) > 64)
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
      const long long p = static_cast<long long>(f.power) * *n;
      if (p > 1000000 || p < -1000000)
        throw Fail{"a power too large"};
      f.power = static_cast<int>(p);
    }
    return single(std::move(t));
  }
  if (*n < 0 || *n > 16)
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
  const auto r = reciprocal(b.coef);
  if (!r)
    throw Fail{"a division by " + b.coef.str() + ", whose reciprocal does not end"};
  inv.coef = *r;
  for (const Factor& f : b.factors) {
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
    if (s.size() == 1) {
      v.term = std::move(s[0]);
    } else {
      v.sum = std::move(s);
      v.isterm = false;
    }
    return v;
  }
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
  Reader(std::string text, Expression& out) : s_(std::move(text)), out_(out) {}

  Sum all() {
    Sum r = sum(0);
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
    if (depth > kMaxDepth)
      throw Fail{"parentheses nested too deep"};
    Sum r;
    r.reserve(8); // room for the terms of most expressions at once
    bool neg = signs();
    for (;;) {
      Value t = term(depth);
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
      if (at2("**"))
        throw Fail{"a power of a power"};
      const bool times = at('*');
      if (!times && !at('/'))
        return r;
      ++i_;
      const bool neg = signs();
      Value f = factor(depth);
      if (neg)
        f.negate();
      if (r.isterm && f.isterm) {
        multiply(r.term, times ? std::move(f.term) : inverse(f.term));
      } else if (times) {
        r = Value::of(product(r.take(), f.take()));
      } else {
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
    e.error_ = f.why;
    e.malformed_ = f.malformed;
  }
  return e;
}

namespace {

struct Printer {
  const std::function<const std::string&(const std::string&)>* rename;
  Printed out;

  // A number's magnitude: its sign is written as the term's.
  void num(const Decimal& d) {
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

namespace {

// Where the number that begins at `i` ends, as numberend finds it, and
// whether it is written exactly as Decimal::put writes it, and not zero:
// without an exponent field, no zero before the first digit of its whole
// part and, after a point, digits that do not end in 0; with one, a digit
// 1-9, a point and digits that do not end in 0 (or no point), and E, a sign
// and two digits (not E-00). One pass over its characters.
std::size_t listingnumber(std::string_view s, std::size_t i, bool& listing) {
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
  listing = e > i && !points && s[i] != '0' && s[e - 1] != '.' && (point == std::string_view::npos || s[e - 1] != '0');
  if (listing && j > e)
    listing = point != i && (e - i == 1 || point == i + 1) && j == e + 4 && s[e] == 'E' &&
              (s[e + 1] == '+' || s[e + 1] == '-') && isdig(s[e + 2]) && isdig(s[e + 3]) &&
              !(s[e + 1] == '-' && s[e + 2] == '0' && s[e + 3] == '0');
  return j;
}

// The characters the one-pass form drops: blanks, line breaks, tabs,
// carriage returns and "#".
constexpr std::array<bool, 256> kDropped = [] {
  std::array<bool, 256> t{};
  for (const char c : {' ', '\t', '\r', '\n', '#'})
    t[static_cast<unsigned char>(c)] = true;
  return t;
}();

constexpr std::array<char, 256> kCapital = [] {
  std::array<char, 256> t{};
  for (int c = 0; c < 256; ++c)
    t[static_cast<std::size_t>(c)] = upcase(static_cast<char>(c));
  return t;
}();

} // namespace

bool quickform(std::string_view source, const Rename* rename, Quick& out, std::string& scratch) {
  std::string& s = scratch;
  s.resize(source.size());
  std::size_t n = 0;
  // One character: kept as a capital, or dropped.
  const auto take = [&](char c) {
    const auto u = static_cast<unsigned char>(c);
    s[n] = kCapital[u];
    n += !kDropped[u];
  };
  std::size_t k = 0;
#if defined(__SSE2__)
  // Sixteen characters at a time where none is dropped or changed (most
  // of an expression read from a database, whose commands are folded).
  for (; k + 16 <= source.size(); k += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source.data() + k));
    const __m128i blank = _mm_cmpeq_epi8(x, _mm_set1_epi8(' '));
    __m128i odd = _mm_or_si128(blank, _mm_cmpeq_epi8(x, _mm_set1_epi8('#')));
    odd = _mm_or_si128(odd, _mm_cmpeq_epi8(x, _mm_set1_epi8('\t')));
    odd = _mm_or_si128(odd, _mm_cmpeq_epi8(x, _mm_set1_epi8('\n')));
    odd = _mm_or_si128(odd, _mm_cmpeq_epi8(x, _mm_set1_epi8('\r')));
    odd = _mm_or_si128(odd, small16(x));
    if (_mm_movemask_epi8(odd) == 0) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(s.data() + n), x);
      n += 16;
      continue;
    }
    if (_mm_movemask_epi8(blank) == 0xFFFF)
      continue;
    for (std::size_t j = k; j < k + 16; ++j)
      take(source[j]);
  }
#endif
  for (; k < source.size(); ++k)
    take(source[k]);
  s.resize(n);
  std::string& t = out.text;
  out.names.clear();
  out.log = false;
  if (n == 0) {
    t.clear();
    return false;
  }
  // The form is written through `w` into room it cannot outgrow: each
  // term's sign, a number's exponent field and a power's parentheses add
  // at most four characters to what they were read from; a renamed name
  // may add more, and makes room for itself.
  t.resize(4 * n + 16);
  char* w = t.data();
  const auto room = [&](std::size_t more) {
    const std::size_t at = static_cast<std::size_t>(w - t.data());
    if (t.size() - at < more + 4 * n + 16) {
      t.resize(at + more + 4 * n + 16);
      w = t.data() + at;
    }
  };
  const auto put = [&](std::string_view v) {
    std::memcpy(w, v.data(), v.size());
    w += v.size();
  };
  const auto done = [&](bool taken) {
    t.resize(static_cast<std::size_t>(w - t.data()));
    return taken;
  };
  std::string number; // a number put into listing form
  std::size_t i = 0;
  std::size_t terms = 0;
  // Each term is written as it is read, as the printer writes it: its sign,
  // its number unless it is a unit before factors, and its factors joined
  // by "*".
  for (;;) {
    bool neg = false;
    while (i < n && (s[i] == '+' || s[i] == '-'))
      neg ^= s[i++] == '-';
    if (++terms > kMaxTerms)
      return done(false);
    *w++ = neg ? '-' : '+';
    bool factors = true;
    bool sep = false;
    if (i < n && (isdig(s[i]) || s[i] == '.')) {
      // A number, read as a numeral is; the only one of its term.
      bool listing = false;
      const std::size_t j = listingnumber(s, i, listing);
      const std::string_view num = std::string_view(s).substr(i, j - i);
      i = j;
      factors = i + 1 < n && s[i] == '*' && s[i + 1] != '*';
      if (factors)
        ++i;
      if (listing) {
        // Written as the listing writes it already.
        if ((num != "1" && num != "1E+00") || !factors) {
          put(num);
          sep = true;
        }
      } else {
        const std::optional<Decimal> coef = Decimal::parse(num);
        if (!coef || coef->zero() || (coef->eform && std::abs(coef->sciexp()) > 99))
          return done(false);
        if (!coef->unit() || !factors) {
          number.clear();
          coef->put(number, false);
          put(number);
          sep = true;
        }
      }
    }
    while (factors) {
      if (i == n || !iscap(s[i]))
        return done(false);
      const std::size_t j = nameend(s, i);
      const std::string_view name = std::string_view(s).substr(i, j - i);
      i = j;
      if (sep)
        *w++ = '*';
      sep = true;
      if (i < n && s[i] == '(') {
        // LN of T or P; LOG is read as LN.
        if ((name != "LN" && name != "LOG") || i + 2 >= n || (s[i + 1] != 'T' && s[i + 1] != 'P') || s[i + 2] != ')')
          return done(false);
        out.log = out.log || name == "LOG";
        put("LN(");
        *w++ = s[i + 1];
        *w++ = ')';
        i += 3;
      } else if (name == "T" || name == "P") {
        put(name);
      } else {
        if (std::find(out.names.begin(), out.names.end(), name) == out.names.end())
          out.names.emplace_back(name);
        if (rename) {
          const std::string fn(name);
          const std::string& as = (*rename)(fn); // may be `fn` itself
          room(as.size());
          put(as);
        } else {
          put(name);
        }
      }
      if (i + 1 < n && s[i] == '*' && s[i + 1] == '*') {
        // A whole power: digits, a sign before them, parentheses around.
        i += 2;
        const bool paren = i < n && s[i] == '(';
        if (paren)
          ++i;
        bool pneg = false;
        if (i < n && (s[i] == '+' || s[i] == '-'))
          pneg = s[i++] == '-';
        const std::size_t d = i;
        int p = 0;
        while (i < n && isdig(s[i]) && i - d < 6)
          p = p * 10 + (s[i++] - '0');
        if (i == d || p == 0 || (i < n && (isdig(s[i]) || s[i] == '.' || s[i] == 'E' || s[i] == 'D')))
          return done(false);
        if (paren) {
          if (i == n || s[i] != ')')
            return done(false);
          ++i;
        }
        if (i + 1 < n && s[i] == '*' && s[i + 1] == '*')
          return done(false);
        number.clear();
        putpower(number, pneg ? -p : p);
        put(number);
      }
      factors = i < n && s[i] == '*';
      if (factors)
        ++i;
    }
    if (i == n)
      return done(true);
    if (s[i] != '+' && s[i] != '-')
      return done(false);
  }
}

std::vector<std::size_t> breaksof(std::string_view form) {
  std::vector<std::size_t> breaks;
  for (std::size_t i = 0; i < form.size();) {
    const char c = form[i];
    if (iscap(c)) { // a name, digits and "_" included
      i = nameend(form, i);
    } else if (isdig(c) || c == '.') { // a number, its exponent field included
      while (i < form.size() && (isdig(form[i]) || form[i] == '.'))
        ++i;
      if (i + 1 < form.size() && form[i] == 'E' && (form[i + 1] == '+' || form[i + 1] == '-'))
        i += 2;
      while (i < form.size() && isdig(form[i]))
        ++i;
    } else {
      if ((c == '+' || c == '-') && i > 0 && form[i - 1] != '(')
        breaks.push_back(i);
      ++i;
    }
  }
  return breaks;
}

Printed Expression::print(const std::function<const std::string&(const std::string&)>* rename) const {
  Printer p{rename, {}};
  p.sum(sum_, true);
  return std::move(p.out);
}

} // namespace vellum::tdb
