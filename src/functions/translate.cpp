#include "functions/translate.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "base/errors.hpp"

namespace vellum {

// A formula is written out at a sign once this much of it stands in its
// document line, so that the document's lines stay short.
constexpr std::ptrdiff_t kSignBreak = 40;

void Translator::open() {
  if (typeset_)
    out_.assign("$");
}

namespace {

// What each character does in an expression.
enum Kind : unsigned char { Other, Blank, Number, Sign, Close, Star, Capital };

constexpr std::array<Kind, 256> kKind = [] {
  std::array<Kind, 256> t{};
  t[' '] = Blank;
  for (char c = '0'; c <= '9'; ++c)
    t[static_cast<unsigned char>(c)] = Number;
  t['.'] = Number;
  t['+'] = t['-'] = Sign;
  t[')'] = Close;
  t['*'] = Star;
  for (char c = 'A'; c <= 'Z'; ++c)
    t[static_cast<unsigned char>(c)] = Capital;
  return t;
}();

// The most characters one expression column gives: a one-letter name,
// "{\rm R}", gives 7 (a longer name fewer per column, an exponent field 14
// for its 4 columns, a power 6 for at least 2). An expression line of 80
// columns gives at most 80 times as many; the room made is larger by at
// least a number's copy of kLinePad columns past what it writes.
constexpr std::size_t kMostPerColumn = 8;
static_assert(kMostPerColumn * kLineWidth >= 7 * kLineWidth + kLinePad);

void put(char*& w, std::string_view text) {
  std::memcpy(w, text.data(), text.size());
  w += text.size();
}

// What may follow T or P for it to be the variable rather than the start of
// a name.
constexpr bool endsvar(char ch) {
  return ch == '+' || ch == '-' || ch == '*' || ch == ' ' || ch == ')';
}

// The column after the name or the variable that begins at `col`, as the
// translation reads it: T or P alone, LN( and EXP( with their "(", an
// exponent field with its sign and two digits (E+05, whatever stands
// there), T or P before one more letter or digit and a sign, or a name of
// capitals, digits and "_".
int pastname(const Line& line, int col) {
  const char c = line.at(col);
  if ((c == 'T' || c == 'P') && endsvar(line.at(col + 1)))
    return col + 1;
  if (c == 'L' && line.at(col + 1) == 'N' && line.at(col + 2) == '(')
    return col + 3;
  if (c == 'E' && line.at(col + 1) == 'X' && line.at(col + 2) == 'P' && line.at(col + 3) == '(')
    return col + 4;
  int end = col + 1;
  while (end <= kLineWidth && (iscap(line(end)) || isdig(line(end)) || line(end) == '_'))
    ++end;
  const char after = line(end);
  if (end - col <= 2 && c == 'E' && (after == '+' || after == '-'))
    return end + 3;
  if (end - col <= 2 && (c == 'T' || c == 'P') && endsvar(after))
    return col + 1; // TC*T: T, then the name C
  return end;
}

} // namespace

void Translator::check(const Line& line, int start) const {
  int col = start;
  while (col <= kLineWidth) {
    const char ch = line.at(col);
    switch (kKind[static_cast<unsigned char>(ch)]) {
    case Blank:
      if (eoline(line, col))
        return;
      break;
    case Number: {
      // A run of digits and decimal points, sixteen columns at a time.
      const char* const run = line.data() + (col - 1);
      const unsigned other = ~(digits16(run) | match16(run, '.')) & 0xFFFFu;
      col += other != 0 ? std::countr_zero(other) : 16;
      break;
    }
    case Sign:
    case Close:
      ++col;
      break;
    case Star:
      // A power's "(" is its own.
      col += line.at(col + 1) != '*' ? 1 : line.at(col + 2) == '(' ? 3 : 2;
      break;
    case Capital:
      col = pastname(line, col);
      break;
    case Other:
      unrecognized(ch);
    }
  }
}

// The translation writes through a cursor of its own into room made at the
// start, and hands the fill position back to the output line whenever a
// line is written, and when it ends or stops.
void Translator::translate(const Line& line, int start) {
  if (!typeset_) {
    check(line, start);
    return;
  }
  int col = start;
  if (eoline(line, col))
    return;
  char* w = out_.room(kMostPerColumn * kLineWidth);
  char* const base = w - (out_.fill() - 1); // column 1 of the output line
  bool afternum = afternum_;
  // The number being written: its digits so far (counted up to 2, all that
  // matters), the last of them, and whether it has a decimal point. It ends
  // at anything but a product.
  int digits = 0;
  char lastdigit = ' ';
  bool dot = false;
  const auto endnumber = [&] {
    digits = 0;
    dot = false;
  };
  // The cursor and the flag go back to the translator when the line ends
  // or stops.
  const auto leave = [&] {
    out_.setfill(w);
    afternum_ = afternum;
  };
  // What the character at the column does. After each item the likeliest
  // next ones are taken at once, each from a test of its own, rather than
  // all from the one character dispatch.
  const auto next = [&] { return kKind[static_cast<unsigned char>(line.at(col))]; };
  // T or P alone, the commonest name: a thin space before it.
  const auto variable = [&] {
    const char v = line.at(col);
    if ((v != 'T' && v != 'P') || !endsvar(line.at(col + 1)))
      return false;
    put(w, "\\,");
    *w++ = v;
    ++col;
    return true;
  };

  while (col <= kLineWidth) {
    const char ch = line.at(col);
    switch (kKind[static_cast<unsigned char>(ch)]) {
    case Blank:
      if (eoline(line, col)) {
        leave();
        return;
      }
      break;
    case Number:
    number : {
      // A run of digits and decimal points goes over at once (it ends by
      // column 81 at the latest: the line's storage is blank past 80).
      const char* const run = line.data() + (col - 1);
      unsigned dm = digits16(run);
      const unsigned pm = match16(run, '.');
      int end = col;
      if (const unsigned other = ~(dm | pm) & 0xFFFFu) {
        // It ends within sixteen columns: its digits, last digit and point
        // read off the masks.
        const int n = std::countr_zero(other);
        const unsigned in = (1u << n) - 1;
        dm &= in;
        if (dm != 0) {
          digits = std::min(2, digits + ((dm & (dm - 1)) != 0 ? 2 : 1));
          lastdigit = run[31 - std::countl_zero(dm)];
        }
        dot = dot || (pm & in) != 0;
        end = col + n;
      } else {
        for (;; ++end) {
          const char d = line.at(end);
          if (isdig(d)) {
            digits = std::min(2, digits + 1);
            lastdigit = d;
          } else if (d == '.') {
            dot = true;
          } else {
            break;
          }
        }
      }
      const auto n = static_cast<std::size_t>(end - col);
      if (n <= kLinePad) {
        // Sixteen columns copied at once, the run's and what follows it (the
        // line's storage runs on past 80, the room past what is written).
        std::memcpy(w, line.data() + (col - 1), kLinePad);
        w += n;
      } else {
        put(w, {line.data() + (col - 1), n});
      }
      afternum = true;
      col = end;
      // A number goes on to a product, a sign or an exponent.
      if (const Kind k = next(); k == Star)
        goto star;
      else if (k == Sign)
        goto sign;
      else if (k == Capital)
        goto capital;
      break;
    }
    case Sign:
    sign:
      *w++ = ' ';
      *w++ = line.at(col);
      afternum = false;
      // Sign break: a long formula goes on in the next document line.
      if (w - base >= kSignBreak) {
        out_.setfill(w);
        doc_.padded(out_);
        w = base;
      }
      endnumber();
      ++col;
      // Most signs stand before a number.
      if (next() == Number)
        goto number;
      break;
    case Close:
    close:
      *w++ = ')';
      afternum = false;
      endnumber();
      ++col;
      if (next() == Sign)
        goto sign;
      break;
    case Star:
    star:
      if (line.at(col + 1) == '*') {
        w = power(line, col, w);
        if (const Kind k = next(); k == Sign)
          goto sign;
        else if (k == Star)
          goto star;
      } else {
        // A coefficient of exactly 1 before a product is dropped.
        if (digits == 1 && lastdigit == '1' && !dot) {
          --w;
          endnumber();
        } else {
          put(w, "\\,");
        }
        ++col;
        // A product is mostly one by T, which goes on to a power, a further
        // product, a closing parenthesis or a sign.
        if (variable()) {
          endnumber();
          if (const Kind k = next(); k == Star)
            goto star;
          else if (k == Close)
            goto close;
          else if (k == Sign)
            goto sign;
        }
      }
      break;
    case Capital:
    capital:
      if (!variable()) {
        const char c = line.at(col);
        if (c == 'L' && line.at(col + 1) == 'N' && line.at(col + 2) == '(') {
          put(w, afternum ? "~\\ln(" : "\\ln(");
          col += 3;
          variable(); // mostly LN(T)
        } else if (c == 'E' && line.at(col + 1) == 'X' && line.at(col + 2) == 'P' && line.at(col + 3) == '(') {
          put(w, afternum ? "~\\exp(" : "\\exp(");
          col += 4;
        } else {
          bool upright = false;
          w = name(line, col, w, upright);
          if (upright)
            afternum = false;
        }
      }
      endnumber();
      // An exponent field or LN(T) goes on to a product or a parenthesis.
      if (const Kind k = next(); k == Star)
        goto star;
      else if (k == Close)
        goto close;
      break;
    case Other:
      leave();
      unrecognized(ch);
    }
  }
  leave();
}

char* Translator::power(const Line& line, int& col, char* w) {
  put(w, "^{");
  col += 2;
  bool paren = false;
  if (line(col) == '(') {
    paren = true;
    ++col;
  }
  if (line(col) == '-') {
    *w++ = '-';
    ++col;
  }
  while (isdig(line(col))) {
    *w++ = line(col);
    ++col;
  }
  if (line(col) == ')' && paren) {
    put(w, "}\\ ");
    ++col;
  } else if (line(col) == '*') {
    put(w, "}~");
  } else {
    put(w, "}\\ ");
  }
  return w;
}

char* Translator::name(const Line& line, int& col, char* w, bool& upright) {
  int end = col + 1;
  while (end <= kLineWidth && (iscap(line(end)) || isdig(line(end)) || line(end) == '_'))
    ++end;
  const int len = end - col;
  const char first = line(col);
  const char after = line(end);
  if (len <= 2 && first == 'E' && (after == '+' || after == '-')) {
    // Exponent field: a factor \cdot~10^{..}; a zero exponent vanishes.
    char* const mark = w;
    put(w, "\\cdot~10^{");
    if (after == '-')
      *w++ = '-';
    const char e1 = line(end + 1);
    const char e2 = line(end + 2);
    bool any = false;
    if (e1 >= '1' && e1 <= '9') {
      *w++ = e1;
      any = true;
    }
    if ((e2 >= '1' && e2 <= '9') || (e1 != '0' && (e2 == '0' || e2 > '9'))) {
      *w++ = e2;
      any = true;
    }
    if (any)
      *w++ = '}';
    else
      w = mark;
    col = end + 3;
    return w;
  }
  if (len <= 2 && (first == 'T' || first == 'P') && endsvar(after)) {
    put(w, "\\,");
    *w++ = first;
    ++col;
    return w;
  }
  // Set upright; an "_" inside the name is a character of it, not a
  // subscript.
  put(w, "{\\rm ");
  for (const char ch : line.cols(col, end - 1)) {
    if (ch == '_')
      *w++ = '\\';
    *w++ = ch;
  }
  *w++ = '}';
  col = end;
  upright = true;
  return w;
}

void Translator::close() {
  if (!typeset_)
    return;
  if (!out_.empty() && out_.last() == '$') {
    // A "$" that received nothing is dropped with the free column before it.
    out_.backto(out_.fill() - 1);
    if (!out_.empty())
      doc_.exact(out_.text());
  } else {
    out_ << '$';
    doc_.padded(out_);
  }
  out_.clear();
}

void Translator::unrecognized(char ch) const {
  term_ << " Unrecognized character: " << ch << '\n';
  // The listing world's own stop message, which users know as it stands.
  throw Stop{"never here"};
}

} // namespace vellum
