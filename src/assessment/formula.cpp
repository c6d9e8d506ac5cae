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

} // namespace

namespace {

class Reader {
public:
  explicit Reader(std::string_view s, Formula& f) : s_(s), f_(f) {}

  void run() {
    skip();
    if (i_ == s_.size())
      fail("an empty expression");
    sum(f_.sum, 0);
    skip();
    if (i_ < s_.size())
      fail(s_[i_] == ')' ? "a \")\" that no \"(\" opens" : "\"" + std::string(1, s_[i_]) + "\" where a sign was expected");
  }

  struct Failed {};

private:
  [[noreturn]] void fail(std::string what) {
    if (f_.error.empty())
      f_.error = std::move(what);
    throw Failed{};
  }
  void skip() {
    while (i_ < s_.size() &&
           (s_[i_] == ' ' || s_[i_] == '#' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n'))
      ++i_;
  }
  bool at(char c) {
    skip();
    return i_ < s_.size() && s_[i_] == c;
  }
  // A run of signs: true when it makes a minus.
  bool signs(bool& any) {
    bool neg = false;
    any = false;
    while (at('+') || at('-')) {
      neg ^= s_[i_] == '-';
      any = true;
      ++i_;
    }
    return neg;
  }
  void sum(Sum& out, int depth) {
    if (depth > kDepth)
      fail("an expression nested too deeply");
    bool any = false;
    Term t;
    t.neg = signs(any);
    term(t, depth);
    out.push_back(std::move(t));
    for (;;) {
      bool neg = signs(any);
      if (!any)
        return;
      Term next;
      next.neg = neg;
      term(next, depth);
      out.push_back(std::move(next));
    }
  }
  void term(Term& t, int depth) {
    for (bool divides = false;;) {
      Factor f;
      f.divides = divides;
      // A sign after "*" or "/" (3*-T) is the term's: a*(-b) = -(a*b).
      bool any = false;
      t.neg ^= signs(any);
      factor(f, depth);
      t.factors.push_back(std::move(f));
      skip();
      if (i_ + 1 < s_.size() && s_[i_] == '*' && s_[i_ + 1] == '*')
        fail("\"**\" after a power");
      if (at('*') || at('/')) {
        divides = s_[i_] == '/';
        ++i_;
        continue;
      }
      return;
    }
  }
  void factor(Factor& f, int depth) {
    primary(f, depth);
    skip();
    if (i_ + 1 < s_.size() && s_[i_] == '*' && s_[i_ + 1] == '*') {
      i_ += 2;
      bool any = false;
      Term t;
      t.neg = signs(any);
      Factor base;
      primary(base, depth + 1);
      t.factors.push_back(std::move(base));
      f.power.push_back(Sum{std::move(t)});
    }
  }
  void primary(Factor& f, int depth) {
    skip();
    if (i_ == s_.size())
      fail("the expression ends where a number or a name was expected");
    const char c = s_[i_];
    if (digit(c) || c == '.') {
      number(f);
      return;
    }
    if (c == '(') {
      ++i_;
      f.kind = Factor::Group;
      f.args.emplace_back();
      sum(f.args.back(), depth + 1);
      close();
      return;
    }
    if (!letter(c))
      fail("\"" + std::string(1, c) + "\" where a number or a name was expected");
    const std::size_t a = i_;
    while (i_ < s_.size() && namechar(s_[i_]))
      ++i_;
    f.text = s_.substr(a, i_ - a);
    if (at('(')) {
      ++i_;
      f.kind = Factor::Call;
      do {
        f.args.emplace_back();
        sum(f.args.back(), depth + 1);
      } while (at(',') && (++i_, true));
      close();
      return;
    }
    f.kind = Factor::Name;
    if (!variable(f.text) && std::find(f_.names.begin(), f_.names.end(), f.text) == f_.names.end())
      f_.names.push_back(f.text);
  }
  void close() {
    if (!at(')'))
      fail("a \"(\" that no \")\" closes");
    ++i_;
  }
  // Digits and one point, then an exponent field when E or D, an optional
  // sign and a digit follow.
  void number(Factor& f) {
    const std::size_t a = i_;
    bool point = false, digits = false;
    while (i_ < s_.size() && (digit(s_[i_]) || (s_[i_] == '.' && !point))) {
      point |= s_[i_] == '.';
      digits |= s_[i_] != '.';
      ++i_;
    }
    if (!digits)
      fail("a point without digits");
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
    f.kind = Factor::Number;
    f.text = s_.substr(a, i_ - a);
    if (i_ < s_.size() && (digit(s_[i_]) || s_[i_] == '.' || letter(s_[i_])))
      fail("a malformed number \"" + std::string(s_.substr(a, i_ + 1 - a)) + "\"");
  }

  std::string_view s_;
  Formula& f_;
  std::size_t i_ = 0;
};

} // namespace

bool variable(std::string_view name) {
  return name == "T" || name == "P" || name == "t" || name == "p";
}

Formula readformula(std::string_view source) {
  Formula f;
  const auto dropped = [](char c) { return c == ' ' || c == '#' || c == '\t' || c == '\r' || c == '\n'; };
  if (std::any_of(source.begin(), source.end(), dropped)) {
    f.compact = std::make_unique<std::string>();
    for (char c : source)
      if (!dropped(c))
        *f.compact += c;
    source = *f.compact;
  }
  Reader r(source, f);
  try {
    r.run();
  } catch (const Reader::Failed&) {
    f.sum.clear();
  }
  return f;
}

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
