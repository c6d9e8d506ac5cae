#include "journal/notation.hpp"

#include <algorithm>

namespace vellum::journal {

using namespace std::string_view_literals;

namespace {

using assessment::Factor;
using assessment::Term;

bool digit(char c) {
  return c >= '0' && c <= '9';
}
bool letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
char capital(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
char small(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool exponentmark(char c) {
  return c == 'E' || c == 'D' || c == 'e' || c == 'd';
}

// Whether `text` is `upper` (capitals) in either case.
bool named(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size())
    return false;
  for (std::size_t i = 0; i < upper.size(); ++i)
    if (capital(text[i]) != upper[i])
      return false;
  return true;
}

// The characters special to LaTeX, as text mode and \mathrm write them.
void escape(std::string& out, char c, bool math) {
  switch (c) {
  case '_':
  case '#':
  case '%':
  case '&':
  case '$':
  case '{':
  case '}':
    out += '\\';
    out += c;
    return;
  case '\\':
    out += math ? "\\backslash " : "\\textbackslash{}";
    return;
  case '^':
    out += math ? "\\hat{}" : "\\^{}";
    return;
  case '~':
    out += math ? "\\sim " : "\\~{}";
    return;
  case '<':
  case '>':
  case '|':
    if (!math) {
      out += c == '<' ? "\\textless{}" : c == '>' ? "\\textgreater{}" : "\\textbar{}";
      return;
    }
    out += c;
    return;
  default:
    // Control bytes are nothing a document can show.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      out += '?';
    else
      out += c;
  }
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

// A number appended as mathnumber() writes it.
void appendnumber(std::string& out, std::string_view w) {
  std::size_t e = 0;
  while (e < w.size() && !exponentmark(w[e]))
    ++e;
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

// The writing of one formula: pieces into one buffer.
class Typesetter::Impl {
public:
  Impl(const assessment::Formula& f, std::string& out) : f_(f), out_(out) {}

  static bool zero(const assessment::Formula& f, const Term& t) {
    for (std::uint32_t i = t.first; i != assessment::kNone; i = f.factor(i).next) {
      const Factor& x = f.factor(i);
      if (x.kind == Factor::Number && !x.divides && assessment::iszero(x.text))
        return true;
    }
    return false;
  }
  void sum(const assessment::Sum& s) {
    bool first = true;
    const bool several = s.first != assessment::kNone && f_.term(s.first).next != assessment::kNone;
    for (std::uint32_t i = s.first; i != assessment::kNone; i = f_.term(i).next) {
      const Term& t = f_.term(i);
      if (several && zero(f_, t))
        continue;
      out_ += first ? (t.neg ? "-" : "") : (t.neg ? " - " : " + ");
      first = false;
      term(t);
    }
    if (first)
      out_ += "0"sv;
  }
  void term(const Term& t) {
    const Factor* prev = nullptr;
    for (std::uint32_t i = t.first; i != assessment::kNone;) {
      const Factor& f = f_.factor(i);
      // T*T*T is T^3.
      int run = 1;
      std::uint32_t after = f.next;
      if (f.kind == Factor::Name && assessment::variable(f.text) && f.power == assessment::kNone && !f.divides)
        while (after != assessment::kNone) {
          const Factor& g = f_.factor(after);
          if (g.kind != Factor::Name || g.text != f.text || g.power != assessment::kNone || g.divides)
            break;
          ++run;
          after = g.next;
        }
      if (f.divides)
        out_ += '/';
      else if (prev)
        joint(*prev, f);
      factor(f, after == assessment::kNone);
      if (run > 1) {
        out_ += "^{"sv;
        out_ += std::to_string(run);
        out_ += '}';
      }
      prev = &f;
      i = after;
    }
  }

private:
  static bool variable(const Factor& f) {
    return f.kind == Factor::Name && (assessment::variable(f.text) || f.text == "R");
  }
  static bool upright(const Factor& f) { return f.kind == Factor::Name && !variable(f); }
  // What stands between two factors of a product: a \cdot between two
  // numbers or two upright names, a blank before a function's operator, a
  // thin space otherwise.
  void joint(const Factor& a, const Factor& b) {
    if (b.kind == Factor::Call)
      out_ += ' ';
    else if ((a.kind == Factor::Number && b.kind == Factor::Number) || (upright(a) && upright(b)))
      out_ += "\\cdot "sv;
    else
      out_ += "\\,"sv;
  }
  // `last`: the term's last factor, after which a function's bare argument
  // cannot be taken for a factor of the product.
  void factor(const Factor& f, bool last) {
    const bool powered = f.power != assessment::kNone;
    switch (f.kind) {
    case Factor::Number:
      if (powered && f.text.find_first_of("EDed") != std::string_view::npos) {
        out_ += '(';
        appendnumber(out_, f.text);
        out_ += ')';
      } else {
        appendnumber(out_, f.text);
      }
      break;
    case Factor::Name:
      if (variable(f))
        out_ += capital(f.text[0]);
      else
        upright(f.text);
      break;
    case Factor::Call:
      call(f, last);
      break;
    case Factor::Group:
      out_ += '(';
      sum(f_.sum(f.args));
      out_ += ')';
      break;
    }
    if (powered) {
      out_ += "^{"sv;
      power(f_.sum(f.power));
      out_ += '}';
    }
  }
  // A number as mathnumber writes it, without a string of its own for the
  // common one without an exponent field.
  // A power's sum; the parentheses of T**(-1) are the listing's, not the
  // expression's.
  void power(const assessment::Sum& p) {
    const Term& t = f_.term(p.first);
    if (t.next == assessment::kNone && !t.neg) {
      const Factor& g = f_.factor(t.first);
      if (g.next == assessment::kNone && g.kind == Factor::Group && g.power == assessment::kNone) {
        sum(f_.sum(g.args));
        return;
      }
    }
    sum(p);
  }
  void call(const Factor& f, bool last) {
    const bool powered = f.power != assessment::kNone;
    if (powered)
      out_ += '(';
    const auto is = [&](std::string_view name) { return named(f.text, name); };
    if (is("LN"))
      out_ += "\\ln"sv;
    else if (is("LOG"))
      out_ += "\\log"sv;
    else if (is("EXP"))
      out_ += "\\exp"sv;
    else {
      out_ += "\\operatorname{"sv;
      for (char c : f.text)
        escape(out_, c, true);
      out_ += '}';
    }
    // \ln T for a bare variable or number as the last factor, \ln(...)
    // otherwise.
    const assessment::Sum& arg = f_.sum(f.args);
    const Term& t = f_.term(arg.first);
    const Factor& x = f_.factor(t.first);
    if (last && !powered && arg.next == assessment::kNone && t.next == assessment::kNone && !t.neg &&
        x.next == assessment::kNone && x.power == assessment::kNone && (variable(x) || x.kind == Factor::Number)) {
      out_ += ' ';
      factor(x, true);
    } else {
      out_ += '(';
      for (std::uint32_t i = f.args; i != assessment::kNone; i = f_.sum(i).next) {
        if (i != f.args)
          out_ += ", "sv;
        sum(f_.sum(i));
      }
      out_ += ')';
    }
    if (powered)
      out_ += ')';
  }
  void upright(std::string_view name) {
    out_ += "\\mathrm{"sv;
    for (char c : name)
      escape(out_, c, true);
    out_ += '}';
  }

  const assessment::Formula& f_;
  std::string& out_;
};

const std::vector<std::string_view>& Typesetter::pieces(const assessment::Formula& f) {
  text_.clear();
  ends_.clear();
  pieces_.clear();
  Impl w(f, text_);
  const assessment::Sum& top = f.top();
  for (std::uint32_t i = top.first; i != assessment::kNone; i = f.term(i).next) {
    const Term& t = f.term(i);
    if (Impl::zero(f, t))
      continue;
    text_ += ends_.empty() ? (t.neg ? "-" : "") : (t.neg ? "- " : "+ ");
    w.term(t);
    ends_.push_back(text_.size());
  }
  if (ends_.empty()) {
    text_ += '0';
    ends_.push_back(1);
  }
  std::size_t from = 0;
  for (std::size_t end : ends_) {
    pieces_.emplace_back(text_.data() + from, end - from);
    from = end;
  }
  return pieces_;
}

std::vector<std::string> mathterms(const assessment::Formula& f) {
  Typesetter t;
  const auto& p = t.pieces(f);
  return {p.begin(), p.end()};
}

namespace {

// The charge at the end of a species' name: "+2", "-", "+" ...; empty when
// it has none.
std::string_view namecharge(std::string_view name) {
  std::size_t i = name.size();
  while (i > 0 && digit(name[i - 1]))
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
    s += i == 0 ? capital(sym[i]) : small(sym[i]);
  return s;
}

// Reads `base` as element symbols of `known`, each with its amount: the
// text inside \mathrm (FeO_{3/2}); empty when it does not read so.
std::string elementsof(std::string_view base, const std::vector<std::string_view>& known) {
  const auto isknown = [&](std::string_view s) {
    return std::any_of(known.begin(), known.end(), [&](std::string_view k) {
      if (k.size() != s.size())
        return false;
      for (std::size_t i = 0; i < k.size(); ++i)
        if (capital(k[i]) != capital(s[i]))
          return false;
      return true;
    });
  };
  std::string out;
  std::size_t i = 0;
  while (i < base.size()) {
    if (!letter(base[i]))
      return "";
    std::size_t len = 0;
    if (i + 1 < base.size() && letter(base[i + 1]) && isknown(base.substr(i, 2)))
      len = 2;
    else if (isknown(base.substr(i, 1)))
      len = 1;
    else
      return "";
    out += symbolcase(base.substr(i, len));
    i += len;
    const std::size_t a = i;
    while (i < base.size() && (digit(base[i]) || base[i] == '.' || base[i] == '/'))
      ++i;
    std::string_view amount = base.substr(a, i - a);
    if (!amount.empty() && amount != "1")
      out += "_{" + (amount[0] == '.' ? "0" + std::string(amount) : std::string(amount)) + "}";
  }
  return out;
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
  std::string out;
  appendnumber(out, w);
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
  std::string_view charge = sp && !sp->charge.empty() ? sp->charge : namecharge(name);
  std::string_view base = name;
  if (const std::string_view c = namecharge(name); !c.empty())
    base = name.substr(0, name.size() - c.size());
  std::vector<std::string_view> known;
  if (sp && !sp->formula.empty())
    for (const auto& [el, amount] : sp->formula)
      known.push_back(el);
  else
    for (const assessment::Element& el : a.elements)
      known.push_back(el.symbol);
  std::string inner = elementsof(base, known);
  if (inner.empty() && sp && !sp->formula.empty()) {
    // The name is no formula of its elements: the formula itself.
    for (const auto& [el, amount] : sp->formula) {
      inner += symbolcase(el);
      if (!amount.empty() && amount != "1")
        inner += "_{" + cleannumber(amount) + "}";
    }
  }
  if (inner.empty())
    return uprightname(base) + chargeform(charge);
  return "\\mathrm{" + inner + "}" + chargeform(charge);
}

const std::string& Chemistry::of(std::string_view name) {
  auto it = made_.find(name);
  if (it == made_.end())
    it = made_.emplace(std::string(name), chemical(a_, name)).first;
  return it->second;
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
  std::string out;
  putsymbol(out, chem, p, phaseform, chem.array(p.array));
  return out;
}

SymbolParts putsymbol(std::string& out, Chemistry& chem, const assessment::Item& p, std::string_view phaseform,
                      std::string_view array) {
  SymbolParts at;
  struct Kind {
    std::string_view ident, base, own;
  };
  // The kinds with a symbol of their own, and their own subscript.
  static constexpr Kind kKinds[] = {
      {"G", "G", ""},
      {"L", "L", ""},
      {"TC", "T", "\\mathrm{C}"},
      {"BMAGN", "\\beta", ""},
      {"BM", "\\beta", ""},
      {"THETA", "\\theta", ""},
      {"V0", "V", "0"},
      {"VA", "V", "\\mathrm{A}"},
      {"VC", "V", "\\mathrm{C}"},
      {"VK", "V", "\\mathrm{K}"},
      {"TE", "T", "\\mathrm{E}"},
      {"A2", "A", "2"},
      {"GAMA2", "\\gamma", "2"},
  };
  const Kind* kind = nullptr;
  for (const Kind& k : kKinds)
    if (named(p.ident, k.ident))
      kind = &k;
  const bool interaction = p.interaction();
  const bool g = kind && (kind->ident == "G" || kind->ident == "L");
  if (!interaction && g) {
    out += "{}^{\\circ}"sv;
  } else if (interaction || (!p.order.empty() && p.order != "0")) {
    out += "{}^{"sv;
    for (char c : p.order)
      escape(out, c, true);
    out += '}';
  }
  if (interaction && kind && kind->ident == "G")
    out += 'L';
  else if (kind)
    out += kind->base;
  else
    out += uprightname(p.ident);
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
  out += array;
  out += '}';
  return at;
}

std::string textescaped(std::string_view s) {
  std::string out;
  for (char c : s)
    escape(out, c, false);
  return out;
}

std::string uprightname(std::string_view name) {
  std::string out = "\\mathrm{";
  for (char c : name)
    escape(out, c, true);
  return out + "}";
}

} // namespace vellum::journal
