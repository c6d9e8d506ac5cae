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

// A power after its "**": the exponent raised, "(-1)" read without its
// parentheses. Writes at `w`; the cursor after what it wrote.
char* power(const Line& line, int& col, char* w) {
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

// A name of capitals, digits and "_": an exponent field, the variable
// before one more character, or a name set upright (`upright` then set).
// Writes at `w`; the cursor after what it wrote.
char* name(const Line& line, int& col, char* w, bool& upright) {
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

// One line's translation as it goes: the column read; the cursor written,
// into room made at the start, and column 1 of the output line; whether a
// number came last; the number being written: its digits so far (counted
// up to 2, all that matters), the last of them, and whether it has a
// decimal point (it ends at anything but a product); and where a long
// formula's lines go.
struct Scan {
  const Line& line;
  int col;
  char* w;
  char* const base;
  bool afternum;
  OutLine& out;
  Document& doc;
  int digits = 0;
  char lastdigit = ' ';
  bool dot = false;

  char at() const { return line.at(col); }
  Kind kind() const { return kKind[static_cast<unsigned char>(line.at(col))]; }
  void endnumber() {
    digits = 0;
    dot = false;
  }
};

// The steps of a translation, one an item, each past what it reads; each
// gives the kind of what follows.

// T or P alone, the commonest name: a thin space before it.
bool variable(Scan& s) {
  const char v = s.at();
  if ((v != 'T' && v != 'P') || !endsvar(s.line.at(s.col + 1)))
    return false;
  put(s.w, "\\,");
  *s.w++ = v;
  ++s.col;
  return true;
}

// A run of digits and decimal points, gone over at once: it ends by
// column 81 at the latest (the line's storage is blank past 80).
Kind number(Scan& s) {
  const char* const run = s.line.data() + (s.col - 1);
  unsigned dm = digits16(run);
  const unsigned pm = match16(run, '.');
  int end = s.col;
  if (const unsigned other = ~(dm | pm) & 0xFFFFu) {
    // It ends within sixteen columns: its digits, last digit and point
    // read off the masks.
    const int n = std::countr_zero(other);
    const unsigned in = (1u << n) - 1;
    dm &= in;
    if (dm != 0) {
      s.digits = std::min(2, s.digits + ((dm & (dm - 1)) != 0 ? 2 : 1));
      s.lastdigit = run[31 - std::countl_zero(dm)];
    }
    s.dot = s.dot || (pm & in) != 0;
    end = s.col + n;
  } else {
    for (;; ++end) {
      const char d = s.line.at(end);
      if (isdig(d)) {
        s.digits = std::min(2, s.digits + 1);
        s.lastdigit = d;
      } else if (d == '.') {
        s.dot = true;
      } else {
        break;
      }
    }
  }
  const auto n = static_cast<std::size_t>(end - s.col);
  if (n <= kLinePad) {
    // Sixteen columns copied at once, the run's and what follows it (the
    // line's storage runs on past 80, the room past what is written).
    std::memcpy(s.w, run, kLinePad);
    s.w += n;
  } else {
    put(s.w, {run, n});
  }
  s.afternum = true;
  s.col = end;
  return s.kind();
}

// A sign, a blank before it. Sign break: a long formula goes on in the
// next document line.
Kind sign(Scan& s) {
  *s.w++ = ' ';
  *s.w++ = s.at();
  s.afternum = false;
  if (s.w - s.base >= kSignBreak) {
    s.out.setfill(s.w);
    s.doc.padded(s.out);
    s.w = s.base;
  }
  s.endnumber();
  ++s.col;
  return s.kind();
}

Kind closing(Scan& s) {
  *s.w++ = ')';
  s.afternum = false;
  s.endnumber();
  ++s.col;
  return s.kind();
}

// A power, or a product: a coefficient of exactly 1 before it is dropped,
// and the T that mostly follows is taken with it.
Kind star(Scan& s) {
  if (s.line.at(s.col + 1) == '*') {
    s.w = power(s.line, s.col, s.w);
    return s.kind();
  }
  if (s.digits == 1 && s.lastdigit == '1' && !s.dot) {
    --s.w;
    s.endnumber();
  } else {
    put(s.w, "\\,");
  }
  ++s.col;
  if (variable(s))
    s.endnumber();
  return s.kind();
}

// A name: the variable, \ln( (mostly LN(T)) and \exp(, an exponent field
// or a name set upright.
Kind capital(Scan& s) {
  if (!variable(s)) {
    const Line& line = s.line;
    const int col = s.col;
    if (line.at(col) == 'L' && line.at(col + 1) == 'N' && line.at(col + 2) == '(') {
      put(s.w, s.afternum ? "~\\ln(" : "\\ln(");
      s.col += 3;
      variable(s);
    } else if (line.at(col) == 'E' && line.at(col + 1) == 'X' && line.at(col + 2) == 'P' && line.at(col + 3) == '(') {
      put(s.w, s.afternum ? "~\\exp(" : "\\exp(");
      s.col += 4;
    } else {
      bool upright = false;
      s.w = name(line, s.col, s.w, upright);
      if (upright)
        s.afternum = false;
    }
  }
  s.endnumber();
  return s.kind();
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

// The translation writes through a cursor of its own, and hands the fill
// position back to the output line whenever a line is written, and when it
// ends or stops. Each step goes on with the kind of what follows it; the
// line ends in a blank at column 81 at the latest, its storage being blank
// past 80.
void Translator::translate(const Line& line, int start) {
  if (!typeset_) {
    check(line, start);
    return;
  }
  if (eoline(line, start))
    return;
  char* const w = out_.room(kMostPerColumn * kLineWidth);
  Scan s{line, start, w, w - (out_.fill() - 1), afternum_, out_, doc_};
  const auto leave = [&] {
    out_.setfill(s.w);
    afternum_ = s.afternum;
  };
  for (Kind k = s.kind();;) {
    switch (k) {
    case Blank:
      if (eoline(line, s.col)) {
        leave();
        return;
      }
      k = s.kind();
      break;
    case Number:
      k = number(s);
      break;
    case Sign:
      k = sign(s);
      break;
    case Close:
      k = closing(s);
      break;
    case Star:
      k = star(s);
      break;
    case Capital:
      k = capital(s);
      break;
    case Other:
      leave();
      unrecognized(s.at());
    }
  }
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
