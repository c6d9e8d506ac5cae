// Expressions as a database writes them, and a listing's expressions too:
// the one reader of their grammar. It walks an expression once and tells a
// sink what it meets, in the order written; the readers of an expression
// differ only in their sink: the functions it names (Formula), the terms a
// listing prints (tdb::Expression), the listing form of the commonest
// shapes in one pass (tdb::quickform), the journal's typesetting. Every
// operand reaches the sink before what joins it to the next, so a sink can
// as well evaluate the expression, with its derivatives in T, on a stack of
// its own. A text the grammar cannot read is malformed, in one wording for
// every sink; what a sink cannot take of a well-formed one is its own
// to say. The reader folds only runs of signs and drops blanks, line ends
// and the "#" after a function's name (a blank inside a number or a name
// joins its two parts, as everywhere in a database); names and numbers
// come as written, in either case.
//
//   sum     := [signs] term { signs term }
//   term    := factor { ("*" | "/") [signs] factor }
//   factor  := primary [ "**" [signs] primary ]
//   primary := number | name | name "(" sum { "," sum } ")" | "(" sum ")"
//
// A sink has these members, called as the reader meets each part:
//   sumbegin(), sumend()       the whole expression, a group's inside, an
//                              argument of a call
//   termbegin(neg), termend()  a term of the sum, with its sign
//   termflip()                 a sign after "*" or "/" (3*-T): the term's
//                              sign turns, a*(-b) being -(a*b)
//   number(text, mantissa, divides, powered)  `mantissa`: the size of its
//                              digits and point, before any exponent field
//   name(text, divides, powered)
//   callbegin(name, divides), callend(powered)
//   groupbegin(divides), groupend(powered)
//   powerbegin(neg), powerend()  the exponent after "**": one primary,
//                              with the sign before it
// `divides`: the factor is written after "/"; `powered`: "**" follows it.
// An exponent's primary is neither.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace vellum::expressions {

// Parentheses and powers nest at most this deep: deeper is out of any
// assessment, and the reader's own depth (it recurses once for each)
// stays bounded.
inline constexpr int kNesting = 100;

// What a character is to the reader, as bits: a digit, a letter, "_", a
// sign, or dropped (a blank, a line end, the "#" after a function's name).
inline constexpr unsigned char kDigit = 1, kLetter = 2, kUnderscore = 4, kSign = 8, kDropped = 16;
inline constexpr auto kClasses = [] {
  struct Table {
    unsigned char of[256] = {};
  } t;
  for (int c = '0'; c <= '9'; ++c)
    t.of[c] = kDigit;
  for (int c = 'A'; c <= 'Z'; ++c)
    t.of[c] = t.of[c + 'a' - 'A'] = kLetter;
  t.of[static_cast<unsigned char>('_')] = kUnderscore;
  t.of[static_cast<unsigned char>('+')] = t.of[static_cast<unsigned char>('-')] = kSign;
  for (char c : {' ', '\t', '\r', '\n', '#'})
    t.of[static_cast<unsigned char>(c)] = kDropped;
  return t;
}();

constexpr bool dropped(char c) {
  return kClasses.of[static_cast<unsigned char>(c)] & kDropped;
}

// Takes what is dropped out of `text` in place; its new size. Mostly
// nothing is: the text up to the first that is stays as it is.
inline std::size_t compact(char* text, std::size_t size) {
  std::size_t n = 0;
  while (n < size && !dropped(text[n]))
    ++n;
  for (std::size_t i = n; i < size; ++i) {
    text[n] = text[i];
    n += dropped(text[i]) ? 0u : 1u;
  }
  return n;
}

// `source` without what is dropped, copied into `room`: the reader finds
// the string's terminating NUL after the text's end, so that its scans
// need not test for the end (no character they scan for is NUL).
inline std::string_view compacted(std::string_view source, std::string& room) {
  room.assign(source);
  room.resize(compact(room.data(), room.size()));
  return room;
}

// Recursive descent over a compacted expression, which a NUL must follow
// (the text of a std::string). run() is false when the text is no
// expression, `error` then saying why; what the sink heard of it is of no
// use.
template <class Sink> class Grammar {
public:
  Grammar(std::string_view s, Sink& sink, std::string& error) : s_(s), k_(sink), error_(error) {}

  bool run() {
    error_.clear();
    try {
      if (s_.empty())
        fail("an empty expression");
      sum(0);
      if (i_ < s_.size())
        fail(s_[i_] == ')' ? "a \")\" that no \"(\" opens"
                           : "\"" + std::string(1, s_[i_]) + "\" where a sign was expected");
    } catch (const Failed&) {
      return false;
    }
    return true;
  }

private:
  struct Failed {};
  [[noreturn]] void fail(std::string what) {
    error_ = std::move(what);
    throw Failed{};
  }
  static bool is(char c, unsigned char cls) { return kClasses.of[static_cast<unsigned char>(c)] & cls; }
  // The text is read through p_, whose NUL after the end stops every scan.
  bool at(char ch) const { return p_[i_] == ch; }
  bool power() const { return p_[i_] == '*' && p_[i_ + 1] == '*'; }
  // A run of signs: true when it makes a minus; `any` whether there was one.
  bool signs(bool& any) {
    bool neg = false;
    any = false;
    while (is(p_[i_], kSign)) {
      neg ^= p_[i_] == '-';
      any = true;
      ++i_;
    }
    return neg;
  }
  void sum(int depth) {
    if (depth > kNesting)
      fail("an expression nested too deeply");
    k_.sumbegin();
    bool any = false;
    bool neg = signs(any);
    for (;;) {
      k_.termbegin(neg);
      term(depth);
      k_.termend();
      neg = signs(any);
      if (!any)
        break;
    }
    k_.sumend();
  }
  void term(int depth) {
    for (bool divides = false, first = true;; first = false) {
      bool any = false;
      if (!first && signs(any))
        k_.termflip();
      factor(divides, depth);
      if (at('*') || at('/')) {
        divides = s_[i_] == '/';
        ++i_;
        continue;
      }
      return;
    }
  }
  void factor(bool divides, int depth) {
    if (!primary(divides, true, depth))
      return;
    i_ += 2;
    bool any = false;
    k_.powerbegin(signs(any));
    primary(false, false, depth + 1);
    k_.powerend();
    if (power())
      fail("\"**\" after a power");
  }
  // `base`: a factor's own primary, which a power may follow; not an
  // exponent. True when a power follows it.
  bool primary(bool divides, bool base, int depth) {
    if (i_ == s_.size())
      fail("the expression ends where a number or a name was expected");
    const char ch = p_[i_];
    if (is(ch, kDigit) || ch == '.') {
      std::size_t mantissa = 0;
      const std::string_view n = number(mantissa);
      const bool powered = base && power();
      k_.number(n, mantissa, divides, powered);
      return powered;
    }
    if (ch == '(') {
      ++i_;
      k_.groupbegin(divides);
      sum(depth + 1);
      close();
      const bool powered = base && power();
      k_.groupend(powered);
      return powered;
    }
    if (!is(ch, kLetter))
      fail("\"" + std::string(1, ch) + "\" where a number or a name was expected");
    const std::size_t a = i_;
    while (is(p_[i_], kDigit | kLetter | kUnderscore))
      ++i_;
    const std::string_view name = s_.substr(a, i_ - a);
    if (!at('(')) {
      const bool powered = base && power();
      k_.name(name, divides, powered);
      return powered;
    }
    ++i_;
    k_.callbegin(name, divides);
    do
      sum(depth + 1);
    while (at(',') && (++i_, true));
    close();
    const bool powered = base && power();
    k_.callend(powered);
    return powered;
  }
  void close() {
    if (!at(')'))
      fail("a \"(\" that no \")\" closes");
    ++i_;
  }
  // Digits and one point, then an exponent field when E or D, an optional
  // sign and a digit follow. `mantissa`: the size of the digits and point.
  std::string_view number(std::size_t& mantissa) {
    const std::size_t a = i_;
    const auto digits = [&] {
      while (is(p_[i_], kDigit))
        ++i_;
    };
    digits();
    std::size_t n = i_ - a;
    if (at('.')) {
      ++i_;
      const std::size_t b = i_;
      digits();
      n += i_ - b;
    }
    if (n == 0)
      fail("a point without digits");
    mantissa = i_ - a;
    if (const char x = p_[i_]; x == 'E' || x == 'D' || x == 'e' || x == 'd') {
      std::size_t j = i_ + 1;
      if (is(p_[j], kSign))
        ++j;
      if (is(p_[j], kDigit)) {
        while (is(p_[j], kDigit))
          ++j;
        i_ = j;
      }
    }
    if (is(p_[i_], kDigit | kLetter) || p_[i_] == '.')
      fail("a malformed number \"" + std::string(s_.substr(a, i_ + 1 - a)) + "\"");
    return s_.substr(a, i_ - a);
  }

  std::string_view s_;
  const char* p_ = s_.data();
  Sink& k_;
  std::string& error_;
  std::size_t i_ = 0;
};

// Reads `source` into `sink`: false, `error` saying why, when it is no
// expression. `room` holds the compacted text; the texts the sink is given
// are views of it.
template <class Sink> bool readexpression(std::string_view source, Sink& sink, std::string& room, std::string& error) {
  return Grammar<Sink>(compacted(source, room), sink, error).run();
}

// The same for a `source` known to hold nothing that is dropped (one that
// compact() was given): only copied into `room`, for its terminating NUL.
template <class Sink> bool readcompacted(std::string_view source, Sink& sink, std::string& room, std::string& error) {
  room.assign(source);
  return Grammar<Sink>(room, sink, error).run();
}

} // namespace vellum::expressions
