#include "functions/translate.hpp"

#include <array>
#include <string>

#include "driver/base/errors.hpp"

namespace vellum {

void Translator::open() {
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

// What may follow T or P for it to be the variable rather than the start of
// a name.
constexpr bool endsvar(char ch) {
  return ch == '+' || ch == '-' || ch == '*' || ch == ' ' || ch == ')';
}

} // namespace

void Translator::translate(const Line& line, int start) {
  int col = start;
  if (eoline(line, col))
    return;
  resetnumber();
  while (col <= kLineWidth) {
    const char ch = line.at(col);
    switch (kKind[static_cast<unsigned char>(ch)]) {
    case Blank:
      if (eoline(line, col))
        return;
      break;
    case Number: {
      // A run of digits and decimal points goes over at once (it ends by
      // column 81 at the latest: the line's storage is blank past 80).
      int end = col;
      int digits = 0;
      char last = lastdigit_;
      bool dot = false;
      for (;; ++end) {
        const char d = line.at(end);
        if (isdig(d)) {
          ++digits;
          last = d;
        } else if (d == '.') {
          dot = true;
        } else {
          break;
        }
      }
      digits_ += digits;
      lastdigit_ = last;
      dot_ = dot_ || dot;
      out_ << std::string_view(line.data() + (col - 1), static_cast<std::size_t>(end - col));
      afternum_ = true;
      col = end;
      break;
    }
    case Sign:
      out_ << std::string_view(ch == '+' ? " +" : " -", 2);
      afternum_ = false;
      // Sign break: a long formula goes on in the next document line.
      if (out_.fill() > 40) {
        doc_.padded(out_);
        out_.clear();
      }
      resetnumber();
      ++col;
      break;
    case Close:
      out_ << ')';
      afternum_ = false;
      resetnumber();
      ++col;
      break;
    case Star:
      if (line.at(col + 1) == '*') {
        power(line, col);
      } else {
        // A coefficient of exactly 1 before a product is dropped.
        if (digits_ == 1 && lastdigit_ == '1' && !dot_) {
          out_.backto(out_.fill() - 1);
          resetnumber();
        } else {
          out_ << "\\,";
        }
        ++col;
      }
      break;
    case Capital:
      if ((ch == 'T' || ch == 'P') && endsvar(line.at(col + 1))) {
        // T or P alone, the commonest name: a thin space before it.
        out_ << "\\," << ch;
        ++col;
      } else if (ch == 'L' && line.at(col + 1) == 'N' && line.at(col + 2) == '(') {
        out_ << (afternum_ ? "~\\ln(" : "\\ln(");
        col += 3;
      } else if (ch == 'E' && line.at(col + 1) == 'X' && line.at(col + 2) == 'P' && line.at(col + 3) == '(') {
        out_ << (afternum_ ? "~\\exp(" : "\\exp(");
        col += 4;
      } else {
        name(line, col);
      }
      resetnumber();
      break;
    case Other:
      unrecognized(ch);
    }
  }
}

void Translator::power(const Line& line, int& col) {
  out_ << "^{";
  col += 2;
  bool paren = false;
  if (line(col) == '(') {
    paren = true;
    ++col;
  }
  if (line(col) == '-') {
    out_ << '-';
    ++col;
  }
  while (isdig(line(col))) {
    out_ << line(col);
    ++col;
  }
  if (line(col) == ')' && paren) {
    out_ << "}\\ ";
    ++col;
  } else if (line(col) == '*') {
    out_ << "}~";
  } else {
    out_ << "}\\ ";
  }
}

void Translator::name(const Line& line, int& col) {
  int end = col + 1;
  while (end <= kLineWidth && (iscap(line(end)) || isdig(line(end)) || line(end) == '_'))
    ++end;
  const int len = end - col;
  const char first = line(col);
  const char after = line(end);
  if (len <= 2 && first == 'E' && (after == '+' || after == '-')) {
    // Exponent field: a factor \cdot~10^{..}; a zero exponent vanishes.
    const int mark = out_.fill();
    out_ << "\\cdot~10^{";
    if (after == '-')
      out_ << '-';
    const char e1 = line(end + 1);
    const char e2 = line(end + 2);
    bool any = false;
    if (e1 >= '1' && e1 <= '9') {
      out_ << e1;
      any = true;
    }
    if ((e2 >= '1' && e2 <= '9') || (e1 != '0' && (e2 == '0' || e2 > '9'))) {
      out_ << e2;
      any = true;
    }
    if (any)
      out_ << '}';
    else
      out_.backto(mark);
    col = end + 3;
    return;
  }
  if (len <= 2 && (first == 'T' || first == 'P') && endsvar(after)) {
    out_ << "\\," << first;
    ++col;
    return;
  }
  // Set upright; an "_" inside the name is a character of it, not a
  // subscript.
  out_ << "{\\rm ";
  for (const char ch : line.cols(col, end - 1)) {
    if (ch == '_')
      out_ << '\\';
    out_ << ch;
  }
  out_ << '}';
  afternum_ = false;
  col = end;
}

void Translator::close() {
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

void Translator::unrecognized(char ch) {
  term_ << " Unrecognized character: " << ch << '\n';
  throw Stop{"never here"};
}

} // namespace vellum
