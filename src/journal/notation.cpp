#include "journal/notation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/latextext.hpp"
#include "base/text.hpp"
#include "expressions/formula.hpp"
#include "expressions/grammar.hpp"

namespace vellum::journal {

using namespace std::string_view_literals;

namespace {

bool exponentmark(char c) {
  return c == 'E' || c == 'D' || c == 'e' || c == 'd';
}

// The character of a name at name[i] that is no letter or digit, as math
// sets it; the index after it.
template <class Out> std::size_t putother(Out& out, std::string_view name, std::size_t i) {
  return putsource(out, name, i, TeXMode::Math, scopedunset());
}

// Whether a mantissa is 1 (1, 1., 1.0 ...).
bool unit(std::string_view m) {
  const std::size_t point = m.find('.');
  const std::string_view whole = m.substr(0, point);
  const std::string_view frac = point == std::string_view::npos ? std::string_view() : m.substr(point + 1);
  const std::size_t nz = whole.find_first_not_of('0');
  return nz != std::string_view::npos && whole.substr(nz) == "1" &&
         frac.find_first_not_of('0') == std::string_view::npos;
}

// A name's characters in \mathrm or \operatorname, its specials escaped.
template <class Out> void putname(Out& out, std::string_view name) {
  for (std::size_t i = 0; i < name.size();)
    if (const char c = name[i]; iscap(c) || issmall(c) || isdig(c)) {
      out += c;
      ++i;
    } else {
      i = putother(out, name, i);
    }
}

// A number appended as mathnumber() writes it, `e` the place of its
// exponent field's mark (its size when it has none).
template <class Out> void appendnumber(Out& out, std::string_view w, std::size_t e) {
  if (e == w.size() && w[0] != '.' && w.back() != '.') {
    // As it stands, the commonest number.
    out += w;
    return;
  }
  const std::string_view m = w.substr(0, e);
  // The mantissa: a zero before a leading point, no point at its end.
  const auto mantissa = [&] {
    if (m[0] == '.')
      out += '0';
    out += m.size() > 1 && m.back() == '.' ? m.substr(0, m.size() - 1) : m;
  };
  if (e == w.size()) {
    mantissa();
    return;
  }
  // The exponent field as a power of ten, without leading zeros; nothing
  // for a zero exponent, the power alone for a mantissa of 1.
  std::string_view x = w.substr(e + 1);
  bool neg = false;
  if (!x.empty() && (x[0] == '+' || x[0] == '-')) {
    neg = x[0] == '-';
    x.remove_prefix(1);
  }
  while (!x.empty() && x[0] == '0')
    x.remove_prefix(1);
  if (x.empty()) {
    mantissa();
    return;
  }
  if (!unit(m)) {
    mantissa();
    out += "\\cdot "sv;
  }
  out += "10^{"sv;
  if (neg)
    out += '-';
  out += x;
  out += '}';
}

} // namespace

namespace {

// What a factor is, as the one after it is joined to it.
enum Kind : std::uint8_t { None, Number, Variable, Upright, Call, Group };

} // namespace

void Buffer::grow(std::size_t k) {
  const std::size_t cap = std::max<std::size_t>(2 * cap_, n_ + k + 256);
  std::unique_ptr<char[]> p(new char[cap]);
  if (n_)
    std::memcpy(p.get(), p_.get(), n_);
  p_ = std::move(p);
  cap_ = cap;
}

// A sum being written, with its term being written.
struct Typesetter::Frame {
  bool top = false, exponent = false;
  int kept = 0, terms = 0;
  // A first term that is zero stays only when no second one comes.
  bool pendingzero = false;
  // Its one term so far is a lone variable or number without a sign.
  bool simple = false;
  // The term: where it begins (its sign's place) and where its factors
  // do, its sign, whether a factor of its own is zero, its factors, the
  // last one's kind, whether a division ends it so far.
  std::size_t mark = 0, body = 0;
  bool divided = false;
  bool neg = false, zero = false;
  int factors = 0;
  Kind last = None;
  bool lastpowered = false;
  // A run of one variable, not written yet beyond its first.
  std::string_view run;
  int runs = 0;
  // A call being read (its arguments are the sums above), or a group.
  Kind opening = None;
  std::size_t callstart = 0, callopen = 0;
  char callclose = ')';
  bool callbare = false;
  int args = 0;
  bool argsimple = false;
  // A call whose bare argument is made so if the term ends after it.
  bool barecall = false;
};

// The writing of one expression as its reader meets it: pieces into one
// buffer. What depends on what follows is settled when that comes: a term
// found to be zero is taken back, a run T*T*T is written T^{3} when it
// ends, a function's bare argument (\ln T) is made so when its term ends,
// a sign after "*" turns the sign written already.
class Typesetter::Sink {
public:
  Sink(Buffer& out, std::vector<std::size_t>& ends, std::vector<Frame>& frames)
      : out_(out), ends_(ends), frames_(frames) {}

  void sumbegin() {
    if (f_ && f_->opening == Call && f_->args++ > 0)
      out_ += ", "sv;
    frames_.emplace_back();
    f_ = &frames_.back();
    f_->top = frames_.size() == 1;
  }
  void sumend() {
    const Frame& f = *f_;
    if (f.kept == 0) {
      out_ += '0';
      if (f.top)
        ends_.push_back(out_.size());
    }
    const bool simple = f.terms == 1 && f.simple;
    frames_.pop_back();
    f_ = frames_.empty() ? nullptr : &frames_.back();
    if (f_ && f_->opening == Call)
      f_->argsimple = simple;
  }
  void termbegin(bool neg) {
    Frame& f = *f_;
    if (f.pendingzero) {
      out_.resize(f.mark);
      f.pendingzero = false;
      f.kept = 0;
    }
    ++f.terms;
    f.mark = out_.size();
    f.neg = neg;
    f.zero = false;
    f.factors = 0;
    f.last = None;
    f.lastpowered = false;
    f.runs = 0;
    f.opening = None;
    f.barecall = false;
    f.divided = false;
    if (f.kept > 0)
      out_ += f.top ? (neg ? "- "sv : "+ "sv) : (neg ? " - "sv : " + "sv);
    else if (neg)
      out_ += '-';
    f.body = out_.size();
  }
  void termflip() {
    Frame& f = *f_;
    // A term's sign is written as the first's while no term before it is
    // kept.
    if (f.kept == 0) {
      if (f.neg) {
        out_.erase(f.mark);
        --f.body;
      } else {
        out_.insert(f.mark, '-');
        ++f.body;
      }
    } else {
      out_.set(f.mark + (f.top ? 0 : 1), f.neg ? '+' : '-');
    }
    f.neg = !f.neg;
  }
  void termend() {
    Frame& f = *f_;
    flushrun(f);
    if (f.barecall) {
      // \ln(T) as the term's last factor is \ln T.
      out_.set(f.callopen, ' ');
      out_.pop_back();
      f.barecall = false;
    }
    if (f.terms == 1)
      f.simple = f.factors == 1 && !f.neg && !f.lastpowered && (f.last == Number || f.last == Variable);
    if (f.zero && (f.top || f.terms > 1)) {
      // Left out: always at the top, in a sum of several terms otherwise.
      out_.resize(f.mark);
      return;
    }
    if (f.zero)
      f.pendingzero = true;
    ++f.kept;
    if (f.top)
      ends_.push_back(out_.size());
  }
  void number(std::string_view text, std::size_t mantissa, bool divides, bool powered) {
    Frame& f = begin(Number, divides);
    // Zero when its mantissa is: most numbers show at their first digit
    // that they are not.
    if (!divides) {
      std::size_t i = 0;
      while (i < mantissa && (text[i] == '0' || text[i] == '.'))
        ++i;
      if (i == mantissa)
        f.zero = true;
    }
    f.lastpowered = powered;
    if (powered && mantissa < text.size()) {
      out_ += '(';
      appendnumber(out_, text, mantissa);
      out_ += ')';
    } else {
      appendnumber(out_, text, mantissa);
    }
  }
  void name(std::string_view text, bool divides, bool powered) {
    Frame& f = *f_;
    const bool bare = expressions::variable(text) && !powered && !divides;
    if (bare && f.runs > 0 && text == f.run) {
      // T*T*T is T^3.
      ++f.runs;
      ++f.factors;
      return;
    }
    const bool variable = expressions::variable(text) || text == "R";
    begin(variable ? Variable : Upright, divides);
    if (variable)
      out_ += upcase(text[0]);
    else
      upright(text);
    if (bare) {
      f.run = text;
      f.runs = 1;
    }
    f.lastpowered = powered;
  }
  void callbegin(std::string_view text, bool divides) {
    Frame& f = begin(Call, divides);
    f.callstart = out_.size();
    // LOG is read as the natural logarithm: it is set as LN. The
    // operators' one argument may stand bare (\ln T); any other function
    // keeps its parentheses, a root its radical.
    f.callclose = ')';
    f.callbare = true;
    if (named(text, "LN") || named(text, "LOG")) {
      out_ += "\\ln"sv;
    } else if (named(text, "EXP")) {
      out_ += "\\exp"sv;
    } else if (named(text, "SQRT")) {
      out_ += "\\sqrt"sv;
      f.callclose = '}';
      f.callbare = false;
    } else {
      out_ += "\\operatorname{"sv;
      putname(out_, text);
      out_ += '}';
      f.callbare = false;
    }
    f.callopen = out_.size();
    out_ += f.callclose == '}' ? '{' : '(';
    f.opening = Call;
    f.args = 0;
    f.argsimple = false;
  }
  void callend(bool powered) {
    Frame& f = *f_;
    out_ += f.callclose;
    f.opening = None;
    f.lastpowered = powered;
    if (powered) {
      out_.insert(f.callstart, '(');
      out_ += ')';
    } else if (f.callbare && f.args == 1 && f.argsimple) {
      f.barecall = true;
    }
  }
  void groupbegin(bool divides) {
    Frame& f = begin(Group, divides);
    // An exponent's parentheses (T**(-1)) are the listing's, not the
    // expression's.
    f.opening = f.exponent && !f.neg ? None : Group;
    if (f.opening == Group)
      out_ += '(';
  }
  void groupend(bool powered) {
    Frame& f = *f_;
    if (f.opening == Group)
      out_ += ')';
    f.opening = None;
    f.lastpowered = powered;
  }
  void powerbegin(bool neg) {
    out_ += "^{"sv;
    sumbegin();
    f_->exponent = true;
    termbegin(neg);
  }
  void powerend() {
    termend();
    sumend();
    out_ += '}';
  }

private:
  void flushrun(Frame& f) {
    if (f.runs > 1) {
      out_ += "^{"sv;
      out_ += std::string_view(std::to_string(f.runs));
      out_ += '}';
    }
    f.runs = 0;
  }
  // A factor begins: what stands between it and the one before.
  Frame& begin(Kind kind, bool divides) {
    Frame& f = *f_;
    flushrun(f);
    f.barecall = false;
    if (!divides && f.divided) {
      // a/b*c is (a/b)*c: the quotient so far in parentheses, so that
      // the factor is not read as a divisor.
      out_.insert(f.body, '(');
      out_ += ')';
      f.last = Group;
      f.divided = false;
    }
    if (divides) {
      out_ += '/';
      f.divided = true;
    } else if (f.factors > 0) {
      joint(f.last, kind);
    }
    ++f.factors;
    f.last = kind;
    f.lastpowered = false;
    return f;
  }
  // A \cdot between two numbers or two upright names, a blank before a
  // function's operator, a thin space otherwise.
  void joint(Kind a, Kind b) {
    if (b == Call)
      out_ += ' ';
    else if ((a == Number && b == Number) || (a == Upright && b == Upright))
      out_ += "\\cdot "sv;
    else
      out_ += "\\,"sv;
  }
  void upright(std::string_view name) {
    out_ += "\\mathrm{"sv;
    putname(out_, name);
    out_ += '}';
  }

  Buffer& out_;
  std::vector<std::size_t>& ends_;
  std::vector<Frame>& frames_;
  Frame* f_ = nullptr; // the last of frames_
};

Typesetter::Typesetter() = default;
Typesetter::~Typesetter() = default;

// The reader and the sink inlined into one another whole: an expression's
// events are many and each does little.
__attribute__((flatten)) bool Typesetter::read(std::string_view expr, bool compacted) {
  Buffer& text = text_;
  text.clear();
  ends_.clear();
  pieces_.clear();
  frames_.clear();
  Sink sink(text, ends_, frames_);
  if (!(compacted ? expressions::readcompacted(expr, sink, room_, error_)
                  : expressions::readexpression(expr, sink, room_, error_)))
    return false;
  std::size_t from = 0;
  for (std::size_t end : ends_) {
    pieces_.emplace_back(text.data() + from, end - from);
    from = end;
  }
  return true;
}

namespace {

// The charge at the end of a species' name: "+2", "-", "+" ...; empty when
// it has none.
std::string_view namecharge(std::string_view name) {
  std::size_t i = name.size();
  while (i > 0 && isdig(name[i - 1]))
    --i;
  if (i > 1 && (name[i - 1] == '+' || name[i - 1] == '-'))
    return name.substr(i - 1);
  return {};
}

std::string chargeform(std::string_view charge) {
  if (charge.empty())
    return "";
  const char sign = charge[0] == '-' ? '-' : '+';
  std::string_view n = charge.substr(charge[0] == '+' || charge[0] == '-' ? 1 : 0);
  while (!n.empty() && n[0] == '0')
    n.remove_prefix(1);
  if (n == "1")
    n = {};
  return "^{" + std::string(n) + sign + "}";
}

std::string symbolcase(std::string_view sym) {
  std::string s;
  for (std::size_t i = 0; i < sym.size(); ++i)
    s += i == 0 ? upcase(sym[i]) : iscap(sym[i]) ? tosmall(sym[i]) : sym[i];
  return s;
}

// Whether two symbols are one, in either case.
bool samesymbol(std::string_view x, std::string_view y) {
  if (x.size() != y.size())
    return false;
  for (std::size_t i = 0; i < x.size(); ++i)
    if (upcase(x[i]) != upcase(y[i]))
      return false;
  return true;
}

// The amount of an element as written (empty for 1, 1.5, 3/2); negative
// when it is no number.
double amountof(std::string_view w) {
  if (w.empty())
    return 1;
  const std::size_t slash = w.find('/');
  const auto value = [](std::string_view t) {
    if (t.empty() || t.find_first_not_of("0123456789.") != std::string_view::npos)
      return -1.0;
    return std::strtod(std::string(t).c_str(), nullptr);
  };
  if (slash == std::string_view::npos)
    return value(w);
  const double n = value(w.substr(0, slash)), d = value(w.substr(slash + 1));
  return n < 0 || d <= 0 ? -1 : n / d;
}

// `base` read from its start as element symbols of `known`, each with its
// amount, as far as it reads so: the text inside \mathrm (FeO_{3/2}), the
// amount of each symbol and where the reading stopped.
struct ElementsRead {
  std::string inner;
  std::vector<std::pair<std::string_view, double>> amounts;
  std::size_t end = 0;
};

ElementsRead readelements(std::string_view base, const std::vector<std::string_view>& known) {
  const auto isknown = [&](std::string_view s) {
    return std::any_of(known.begin(), known.end(), [&](std::string_view k) { return samesymbol(k, s); });
  };
  ElementsRead r;
  std::size_t i = 0;
  while (i < base.size() && (iscap(base[i]) || issmall(base[i]))) {
    std::size_t len = 0;
    if (i + 1 < base.size() && (iscap(base[i + 1]) || issmall(base[i + 1])) && isknown(base.substr(i, 2)))
      len = 2;
    else if (isknown(base.substr(i, 1)))
      len = 1;
    else
      break;
    const std::string_view sym = base.substr(i, len);
    r.inner += symbolcase(sym);
    i += len;
    const std::size_t a = i;
    while (i < base.size() && (isdig(base[i]) || base[i] == '.' || base[i] == '/'))
      ++i;
    std::string_view amount = base.substr(a, i - a);
    r.amounts.emplace_back(sym, amountof(amount));
    if (!amount.empty() && amount != "1")
      r.inner += "_{" + (amount[0] == '.' ? "0" + std::string(amount) : std::string(amount)) + "}";
    r.end = i;
  }
  return r;
}

// Reads `base` as element symbols of `known`, each with its amount: the
// text inside \mathrm; empty when it does not read so whole.
std::string elementsof(std::string_view base, const std::vector<std::string_view>& known) {
  ElementsRead r = readelements(base, known);
  return r.end == base.size() ? std::move(r.inner) : std::string();
}

using Amounts = std::vector<std::pair<std::string_view, double>>;

// Whether two lists of elements and amounts make one stoichiometry, each
// element's amounts added up; an amount that is no number makes none.
bool samestoichiometry(const Amounts& x, const Amounts& y) {
  const auto total = [](const Amounts& list, std::string_view el) {
    double t = 0;
    for (const auto& [e, n] : list)
      if (samesymbol(e, el)) {
        if (n < 0)
          return -1.0;
        t += n;
      }
    return t;
  };
  const auto covers = [&](const Amounts& a, const Amounts& b) {
    for (const auto& [el, n] : a) {
      const double ta = total(a, el), tb = total(b, el);
      if (ta < 0 || tb < 0 || std::abs(ta - tb) > 1e-9 * std::max(ta, tb))
        return false;
    }
    return true;
  };
  return covers(x, y) && covers(y, x);
}

// The text inside \mathrm of a species with a formula: its name read as
// its formula's elements where that gives the formula's stoichiometry, the
// formula itself otherwise. `end`: where the name's reading stopped.
std::string speciesinner(const assessment::Species& sp, std::string_view base, std::size_t* end = nullptr) {
  std::vector<std::string_view> known;
  Amounts formula;
  for (const auto& [el, amount] : sp.formula) {
    known.push_back(el);
    formula.emplace_back(el, amountof(amount));
  }
  ElementsRead r = readelements(base, known);
  if (end)
    *end = r.end;
  if (r.end == base.size() && samestoichiometry(r.amounts, formula))
    return std::move(r.inner);
  std::string inner;
  for (const auto& [el, amount] : sp.formula) {
    inner += symbolcase(el);
    if (const std::string n = amount.empty() ? "1" : cleannumber(amount); n != "1")
      inner += "_{" + n + "}";
  }
  return inner;
}

} // namespace

std::string cleannumber(std::string_view w) {
  std::string s(w);
  const std::size_t e = s.find_first_of("EeDd");
  if (e != std::string::npos) {
    // Written out: the point moved by the exponent, on the digits.
    bool neg = !s.empty() && s[0] == '-';
    std::string m = s.substr(neg || s[0] == '+' ? 1 : 0, e - (neg || s[0] == '+' ? 1 : 0));
    long shift = 0;
    try {
      shift = std::stol(s.substr(e + 1));
    } catch (...) {
      return s;
    }
    if (shift > 40 || shift < -40)
      return s;
    std::size_t point = m.find('.');
    if (point == std::string::npos)
      point = m.size();
    else
      m.erase(point, 1);
    long p = static_cast<long>(point) + shift;
    while (p < 0) {
      m.insert(m.begin(), '0');
      ++p;
    }
    while (static_cast<long>(m.size()) < p)
      m += '0';
    m.insert(static_cast<std::size_t>(p), ".");
    s = (neg ? "-" : "") + m;
  }
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0')
      s.pop_back();
    if (!s.empty() && s.back() == '.')
      s.pop_back();
  }
  // Leading zeros of the whole part go, a zero before the point stays.
  const bool neg = !s.empty() && (s[0] == '-' || s[0] == '+');
  const std::size_t a = neg ? 1 : 0;
  std::size_t nz = a;
  while (nz + 1 < s.size() && s[nz] == '0' && s[nz + 1] != '.')
    ++nz;
  s.erase(a, nz - a);
  if (s.size() == a || s[a] == '.')
    s.insert(a, "0");
  if (s == "-0")
    s = "0";
  return s;
}

std::string mathnumber(std::string_view w) {
  std::size_t e = 0;
  while (e < w.size() && !exponentmark(w[e]))
    ++e;
  std::string out;
  appendnumber(out, w, e);
  return out;
}

std::string chemical(const assessment::Assessment& a, std::string_view name) {
  if (name == "VA" || name == "Va" || name == "va")
    return "\\mathrm{Va}";
  if (name == "/-")
    return "\\mathrm{e}^{-}";
  if (name == "*")
    return "*";
  const assessment::Species* sp = a.findspecies(name);
  std::string_view base = name;
  if (const std::string_view c = namecharge(name); !c.empty())
    base = name.substr(0, name.size() - c.size());
  if (sp && !sp->formula.empty())
    return "\\mathrm{" + speciesinner(*sp, base) + "}" + chargeform(sp->charge);
  const std::string_view charge = sp && !sp->charge.empty() ? sp->charge : namecharge(name);
  std::vector<std::string_view> known;
  for (const assessment::Element& el : a.elements)
    known.push_back(el.symbol);
  const std::string inner = elementsof(base, known);
  if (inner.empty())
    return uprightname(base) + chargeform(charge);
  return "\\mathrm{" + inner + "}" + chargeform(charge);
}

const std::string& Chemistry::plain(std::string_view name) {
  auto it = made_.find(name);
  if (it == made_.end()) {
    Unset met;
    {
      const UnsetScope scope(met);
      it = made_.emplace(std::string(name), chemical(a_, name)).first;
    }
    if (!met.empty())
      unset_.emplace(std::string(name), std::move(met));
  }
  if (Unset* told = scopedunset(); told && !unset_.empty())
    if (const auto u = unset_.find(name); u != unset_.end())
      for (const std::string& code : u->second.codes())
        told->add(code);
  return it->second;
}

namespace {

// A species name upright, its signs kept from spacing as operators.
std::string uprightspecies(std::string_view name) {
  std::string out = "\\mathrm{";
  for (std::size_t i = 0; i < name.size();) {
    const char c = name[i];
    if (c == '+' || c == '-') {
      out += '{';
      out += c;
      out += '}';
      ++i;
    } else if (iscap(c) || issmall(c) || isdig(c)) {
      out += c;
      ++i;
    } else {
      i = putother(out, name, i);
    }
  }
  return out + "}";
}

// A species that would look like another: its formula followed by the rest
// of its name, where its name begins with elements of its formula and goes
// on (C2H4O1_OXIRANE); its notation `form` where its name is all formula
// (C2H4O1 beside C2H4O1_OXIRANE); its name upright otherwise.
std::string apartform(const assessment::Assessment& a, std::string_view name, const std::string& form) {
  const assessment::Species* sp = a.findspecies(name);
  if (sp && !sp->formula.empty()) {
    std::size_t end = 0;
    const std::string inner = speciesinner(*sp, name, &end);
    if (end > 0 && end < name.size()) {
      std::string out = "\\mathrm{" + inner;
      putname(out, name.substr(end));
      return out + "}" + chargeform(sp->charge);
    }
    if (end == name.size() || name.size() - end == namecharge(name).size())
      return form;
  }
  return uprightspecies(name);
}

} // namespace

void Chemistry::phase(const assessment::Phase& ph) {
  apart_.clear();
  if (alike_ < 0) {
    // Whether any two of the assessment's species and elements look alike
    // at all: mostly none do, and no phase need be looked at. (Their forms
    // are not set here: what they meet is told where they are.)
    Unset unset;
    const UnsetScope apart(unset);
    std::vector<const std::string*> forms;
    for (const assessment::Species& sp : a_.species)
      forms.push_back(&plain(sp.name));
    for (const assessment::Element& el : a_.elements)
      forms.push_back(&plain(el.symbol));
    std::sort(forms.begin(), forms.end(), [](const std::string* x, const std::string* y) { return *x < *y; });
    alike_ = std::adjacent_find(forms.begin(), forms.end(), [](const std::string* x, const std::string* y) {
               return x != y && *x == *y;
             }) != forms.end();
  }
  if (alike_ == 0)
    return;
  // Each constituent once, with its notation, in the order of the
  // notations: those alike stand side by side.
  struct Seen {
    std::string_view name;
    const std::string* form;
  };
  std::vector<Seen> seen;
  for (const auto& sub : ph.constituents)
    for (std::string_view c : sub)
      if (std::none_of(seen.begin(), seen.end(), [&](const Seen& x) { return x.name == c; }))
        seen.push_back({c, &plain(c)});
  if (seen.size() < 2)
    return;
  // Room for all: the forms `seen` points to do not move.
  apart_.reserve(seen.size());
  const auto isel = [&](std::string_view name) {
    return std::any_of(a_.elements.begin(), a_.elements.end(),
                       [&](const assessment::Element& e) { return samesymbol(e.symbol, name); });
  };
  // Marks those of a run of one notation that are no element, with the
  // form `make` gives them; whether any was marked.
  const auto mark = [&](auto&& make) {
    std::stable_sort(seen.begin(), seen.end(), [](const Seen& x, const Seen& y) { return *x.form < *y.form; });
    bool any = false;
    for (std::size_t i = 0; i < seen.size();) {
      std::size_t j = i + 1;
      while (j < seen.size() && *seen[j].form == *seen[i].form)
        ++j;
      for (std::size_t k = i; j - i > 1 && k < j; ++k) {
        if (isel(seen[k].name))
          continue;
        std::string form = make(seen[k]);
        auto at = std::find_if(apart_.begin(), apart_.end(), [&](const auto& x) { return x.first == seen[k].name; });
        if (at == apart_.end())
          at = apart_.insert(apart_.end(), {std::string(seen[k].name), std::string()});
        at->second = std::move(form);
        any = true;
      }
      i = j;
    }
    return any;
  };
  if (!mark([&](const Seen& x) { return apartform(a_, x.name, *x.form); }))
    return;
  // Those that still look like another: their names.
  for (Seen& x : seen)
    for (const auto& [n, form] : apart_)
      if (n == x.name)
        x.form = &form;
  mark([](const Seen& x) { return uprightspecies(x.name); });
}

std::string Chemistry::array(std::string_view array) {
  std::string out;
  std::size_t i = 0;
  while (i <= array.size()) {
    std::size_t j = i;
    while (j < array.size() && array[j] != ':' && array[j] != ',')
      ++j;
    out += of(array.substr(i, j - i));
    if (j < array.size())
      out += array[j] == ':' ? "{:}" : "{,}";
    i = j + 1;
  }
  return out;
}

std::string symbol(Chemistry& chem, const assessment::Item& p, std::string_view phaseform) {
  Buffer out;
  putsymbolhead(out, chem, p, phaseform);
  out += chem.array(p.array);
  out += '}';
  return std::string(out.view());
}

SymbolParts putsymbolhead(Buffer& out, Chemistry& chem, const assessment::Item& p, std::string_view phaseform) {
  SymbolParts at;
  struct KindSymbol {
    std::string_view ident, base, own;
  };
  // The kinds with a symbol of their own, and their own subscript.
  static constexpr KindSymbol kKinds[] = {
      {"G", "G", ""},
      {"L", "L", ""},
      {"TC", "T", "\\mathrm{C}"},
      {"BMAGN", "\\beta", ""},
      {"BM", "\\beta", ""},
      {"THETA", "\\theta", "\\mathrm{E}"},
      {"LNTH", "\\ln\\theta", "\\mathrm{E}"},
      {"GD", "\\Delta G", "\\mathrm{d}"},
      {"V0", "V", "0"},
      {"VA", "V", "\\mathrm{A}"},
      {"VC", "V", "\\mathrm{C}"},
      {"VK", "V", "\\mathrm{K}"},
      {"TE", "T", "\\mathrm{E}"},
      {"A2", "A", "2"},
      {"GAMA2", "\\gamma", "2"},
  };
  const KindSymbol* kind = nullptr;
  if (!p.ident.empty()) {
    // Most identifiers are told from the others by their size and first
    // letter.
    const char first = upcase(p.ident[0]);
    for (const KindSymbol& k : kKinds)
      if (k.ident.size() == p.ident.size() && k.ident[0] == first && named(p.ident, k.ident))
        kind = &k;
  }
  const bool interaction = p.interaction();
  const bool g = kind && (kind->ident == "G" || kind->ident == "L");
  // An order of 0 (or none) goes without saying but for an interaction's;
  // an end member's is its °.
  const bool zero = p.order.find_first_not_of('0') == std::string_view::npos;
  if (!interaction && g && zero) {
    out += "{}^{\\circ}"sv;
  } else if (interaction || !zero) {
    out += "{}^{"sv;
    putname(out, p.order);
    out += '}';
  }
  if (interaction && kind && kind->ident == "G") {
    out += 'L';
  } else if (kind) {
    out += kind->base;
  } else {
    out += "\\mathrm{"sv;
    putname(out, p.ident);
    out += '}';
  }
  at.phase = out.size();
  if (!phaseform.empty()) {
    out += "^{"sv;
    out += phaseform;
    out += '}';
  }
  at.sub = out.size();
  out += "_{"sv;
  bool own = false;
  if (kind && !kind->own.empty()) {
    out += kind->own;
    own = true;
  }
  if (!p.species.empty()) {
    if (own)
      out += ',';
    out += chem.of(p.species);
    own = true;
  }
  if (own)
    out += ",\\,"sv;
  at.array = out.size();
  return at;
}

namespace {
thread_local Unset* innermost = nullptr;
} // namespace

UnsetScope::UnsetScope(Unset& unset) : outer_(innermost) {
  innermost = &unset;
}
UnsetScope::~UnsetScope() {
  innermost = outer_;
}
Unset* scopedunset() {
  return innermost;
}

std::string textescaped(std::string_view s, Unset* unset) {
  return latextext(s, TeXMode::Text, unset);
}

std::string uprightname(std::string_view name) {
  std::string out = "\\mathrm{";
  putname(out, name);
  return out + "}";
}

} // namespace vellum::journal
