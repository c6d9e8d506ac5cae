#include "tdb/quickform.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "base/text.hpp"
#include "expressions/grammar.hpp"
#include "tdb/caps.hpp"
#include "tdb/decimal.hpp"

namespace vellum::tdb {

namespace {

// The one-pass form, a sink of the grammar: each term is written as it is
// read, as the printer writes it (its sign, its number unless that is a
// unit before factors, its factors joined by "*"). A shape it does not take
// turns it off; the terms are then built and printed.
class OnePass {
public:
  OnePass(const Rename* rename, Quick& out) : rename_(rename), out_(out) {}
  bool taken() const { return taken_; }

  void sumbegin() {
    if (++depth_ > 1 && at_ == Top)
      no(); // parentheses
    if (at_ == Call && ++arguments_ > 1)
      no();
  }
  void sumend() { --depth_; }
  void termbegin(bool neg) {
    if (!taken_)
      return;
    if (depth_ > 1) {
      // The one term of LN's argument or of a power in parentheses.
      if (++inner_ > 1 || (neg && at_ == Call))
        no();
      negpower_ = negpower_ != neg;
      return;
    }
    if (++terms_ > kMaxTerms)
      return no();
    out_.text += neg ? '-' : '+';
    sep_ = false;
    factors_ = false;
    number_ = {};
  }
  void termflip() { no(); }
  void termend() {
    if (taken_ && depth_ == 1)
      coefficient(false);
  }
  void number(std::string_view text, std::size_t mantissa, bool divides, bool powered) {
    if (!taken_)
      return;
    if (at_ == Power) {
      // A whole power: digits only, not too many, not 0.
      if (mantissa != text.size() || text.size() > kPowerDigits ||
          std::any_of(text.begin(), text.end(), [](char c) { return !isdig(c); }))
        return no();
      power_ = std::atoi(std::string(text).c_str());
      return;
    }
    if (depth_ > 1 || divides || powered || factors_ || !number_.empty())
      return no(); // a number that is not the first of its term, alone
    number_ = text;
    mantissa_ = mantissa;
  }
  void name(std::string_view text, bool divides, bool) {
    if (!taken_)
      return;
    if (at_ == Call) {
      if (text != "T" && text != "P")
        return no();
      argument_ = text[0];
      return;
    }
    if (at_ == Power || divides)
      return no();
    factor();
    if (text == "T" || text == "P") {
      out_.text += text;
    } else {
      if (std::find(out_.names.begin(), out_.names.end(), text) == out_.names.end())
        out_.names.emplace_back(text);
      out_.text += rename_ ? (*rename_)(std::string(text)) : text;
    }
    // A power that follows is written when it is read.
  }
  void callbegin(std::string_view text, bool divides) {
    if (!taken_)
      return;
    if (at_ != Top || divides || (text != "LN" && text != "LOG"))
      return no();
    out_.log = out_.log || text == "LOG";
    at_ = Call;
    arguments_ = inner_ = 0;
    argument_ = 0;
  }
  void callend(bool) {
    if (!taken_)
      return;
    at_ = Top;
    if (argument_ == 0)
      return no();
    factor();
    out_.text += "LN(";
    out_.text += argument_;
    out_.text += ')';
  }
  void groupbegin(bool) {
    if (at_ != Power || grouped_)
      return no();
    grouped_ = true;
    inner_ = 0;
  }
  void groupend(bool) {}
  void powerbegin(bool neg) {
    at_ = Power;
    negpower_ = neg;
    grouped_ = false;
    power_ = 0;
  }
  void powerend() {
    if (!taken_)
      return;
    at_ = Top;
    if (power_ == 0)
      return no();
    std::string p;
    putpower(p, negpower_ ? -power_ : power_);
    out_.text += p;
  }

private:
  enum { Top, Call, Power } at_ = Top;

  void no() { taken_ = false; }
  // A factor of the term begins: its number first, then the "*" before it.
  void factor() {
    coefficient(true);
    if (sep_)
      out_.text += '*';
    sep_ = true;
    factors_ = true;
  }
  // Whether a number the grammar read is written exactly as Decimal::put
  // writes it, and not zero: without an exponent field, no zero before the
  // first digit of its whole part and, after a point, digits that do not
  // end in 0; with one, a digit 1-9, a point and digits that do not end in
  // 0 (or no point), and E, a sign and two digits (not E-00).
  bool aslisting(std::string_view num) const {
    const std::string_view m = num.substr(0, mantissa_);
    const std::size_t point = m.find('.');
    if (m.empty() || m[0] == '0' || m.back() == '.' || (point != std::string_view::npos && m.back() == '0'))
      return false;
    if (m.size() == num.size())
      return true;
    const std::string_view x = num.substr(m.size());
    return point != 0 && (m.size() == 1 || point == 1) && x.size() == 4 && x[0] == 'E' &&
           (x[1] == '+' || x[1] == '-') && isdig(x[2]) && isdig(x[3]) && !(x[1] == '-' && x[2] == '0' && x[3] == '0');
  }
  // The term's number, held until it is known whether factors follow it.
  void coefficient(bool factors) {
    if (number_.empty())
      return;
    const std::string_view num = number_;
    number_ = {};
    if (aslisting(num)) {
      // Written as the listing writes it already.
      if ((num != "1" && num != "1E+00") || !factors) {
        out_.text += num;
        sep_ = true;
      }
      return;
    }
    const std::optional<Decimal> coef = Decimal::parse(num);
    if (!coef || coef->zero() || (coef->eform && std::abs(coef->sciexp()) > 99))
      return no();
    if (!coef->unit() || !factors) {
      coef->put(out_.text, false);
      sep_ = true;
    }
  }

  const Rename* rename_;
  Quick& out_;
  bool taken_ = true;
  int depth_ = 0;
  std::size_t terms_ = 0;
  bool sep_ = false, factors_ = false;
  std::string_view number_;  // the term's number, not yet written
  std::size_t mantissa_ = 0; // the size of its digits and point
  int arguments_ = 0, inner_ = 0;
  char argument_ = 0; // LN's T or P
  bool grouped_ = false, negpower_ = false;
  int power_ = 0;
};

// Each character as the one pass reads it: a capital, or 0 when the
// grammar drops it. A NUL, which the grammar refuses, stays refused: as
// a character no expression holds.
constexpr std::array<char, 256> kKept = [] {
  std::array<char, 256> t{};
  t[0] = '\x01';
  for (int c = 1; c < 256; ++c)
    t[static_cast<std::size_t>(c)] = expressions::dropped(static_cast<char>(c)) ? '\0' : upcase(static_cast<char>(c));
  return t;
}();

} // namespace

bool quickform(std::string_view source, const Rename* rename, Quick& out, std::string& scratch) {
  // The text without what the grammar drops, in capitals (the one pass
  // writes names and numbers as they stand), and a NUL after it for the
  // grammar's scans.
  if (scratch.size() <= source.size())
    scratch.resize(source.size() + 1);
  std::size_t n = 0;
  for (const char c : source) {
    const char k = kKept[static_cast<unsigned char>(c)];
    scratch[n] = k;
    n += k != '\0';
  }
  scratch[n] = '\0';
  out.text.clear();
  out.names.clear();
  out.log = false;
  if (n == 0)
    return false;
  OnePass sink(rename, out);
  std::string error;
  return expressions::Grammar<OnePass>(std::string_view(scratch.data(), n), sink, error).run() && sink.taken();
}

} // namespace vellum::tdb
