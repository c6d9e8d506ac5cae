/*
 * Keeps each value in one canonical form and does its arithmetic by schoolbook methods on strings
 * of digits. The digit helpers see only magnitudes and may return leading zeros, so the operators
 * that call them work out sign and exponent themselves and then normalize the result. Equality,
 * whole() and printing rely on that form, so code that sets the fields directly must keep it. An
 * empty optional reports text that does not parse or a result that cannot be given exactly.
 */
#include "tdb/decimal.hpp"

#include <algorithm>

#include "base/text.hpp"

namespace vellum::tdb {

namespace {

// Drops leading and trailing zeros of the digit string; trailing ones move
// into the exponent.
void normalize(Decimal& d) {
  const std::size_t a = d.digits.find_first_not_of('0');
  // Nothing but zeros, or no digits at all: zero gets a single form without sign or exponent, so
  // "-0.00" equals "0". The eform flag is left as it was.
  if (a == std::string::npos) {
    d.digits.clear();
    d.exp = 0;
    d.neg = false;
    return;
  }
  d.digits.erase(0, a);
  const std::size_t b = d.digits.find_last_not_of('0');
  // "1500" with exp 0 has its last nonzero digit at index 1, so exp grows by 4 - 1 - 1 = 2 and the
  // digits become "15".
  d.exp += static_cast<int>(d.digits.size() - 1 - b);
  d.digits.erase(b + 1);
}

// Magnitudes as digit strings (most significant first).
std::string muldigits(const std::string& a, const std::string& b) {
  // The cells hold raw values 0 to 9 until the last loop turns them into characters. The product
  // may keep a leading zero: "2" times "3" gives "06".
  std::string r(a.size() + b.size(), 0);
  for (std::size_t i = a.size(); i-- > 0;) {
    int carry = 0;
    for (std::size_t j = b.size(); j-- > 0;) {
      // At most 9 + 81 + 9 = 99, so the carry stays a single digit.
      const int cur = r[i + j + 1] + (a[i] - '0') * (b[j] - '0') + carry;
      r[i + j + 1] = static_cast<char>(cur % 10);
      carry = cur / 10;
    }
    r[i] = static_cast<char>(r[i] + carry);
  }
  for (char& c : r)
    c = static_cast<char>(c + '0');
  return r;
}

// A longer string counts as larger, which holds only when neither has leading zeros.
int cmpdigits(const std::string& a, const std::string& b) {
  if (a.size() != b.size())
    return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

std::string adddigits(const std::string& a, const std::string& b) {
  std::string r;
  int carry = 0;
  // A carry left after the longer string adds one more digit, as in 99 + 1 = 100.
  for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry; ++i) {
    const int x = i < a.size() ? a[a.size() - 1 - i] - '0' : 0;
    const int y = i < b.size() ? b[b.size() - 1 - i] - '0' : 0;
    const int s = x + y + carry;
    r += static_cast<char>('0' + s % 10);
    carry = s / 10;
  }
  std::reverse(r.begin(), r.end());
  return r;
}

// a - b for a >= b.
std::string subdigits(const std::string& a, const std::string& b) {
  std::string r;
  int borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int x = a[a.size() - 1 - i] - '0' - borrow;
    const int y = i < b.size() ? b[b.size() - 1 - i] - '0' : 0;
    borrow = x < y ? 1 : 0;
    x += borrow * 10;
    r += static_cast<char>('0' + x - y);
  }
  std::reverse(r.begin(), r.end());
  return r;
}

std::string mulsmall(const std::string& a, int k) {
  return muldigits(a, std::to_string(k));
}

} // namespace

std::optional<int> Decimal::whole() const {
  if (zero())
    return 0;
  // Without trailing zeros in the digits, a negative exp means a real fraction. Nine digits at
  // most keep the result below 10^9, within a 32-bit int.
  if (exp < 0 || digits.size() + static_cast<std::size_t>(exp) > 9)
    return std::nullopt;
  int v = 0;
  for (char c : digits)
    v = v * 10 + (c - '0');
  for (int i = 0; i < exp; ++i)
    v *= 10;
  return neg ? -v : v;
}

std::optional<Decimal> Decimal::parse(std::string_view t) {
  Decimal d;
  std::size_t i = 0;
  const std::size_t n = t.size();
  if (i < n && (t[i] == '+' || t[i] == '-'))
    d.neg = t[i++] == '-';
  // The whole part and the fraction, as spans of the text.
  const std::size_t w0 = i;
  while (i < n && isdig(t[i]))
    ++i;
  const std::string_view whole = t.substr(w0, i - w0);
  std::string_view frac;
  if (i < n && t[i] == '.') {
    const std::size_t f0 = ++i;
    while (i < n && isdig(t[i]))
      ++i;
    frac = t.substr(f0, i - f0);
  }
  if (whole.empty() && frac.empty())
    return std::nullopt;
  // "1.50E+3" starts at scale -2 and reaches 1 with its exponent; digits "150" then normalize to
  // "15" with exp 2, which is 1500.
  int scale = -static_cast<int>(frac.size());
  if (i < n && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
    ++i;
    bool eneg = false;
    if (i < n && (t[i] == '+' || t[i] == '-'))
      eneg = t[i++] == '-';
    if (i == n || !isdig(t[i]))
      return std::nullopt;
    long e = 0;
    while (i < n && isdig(t[i])) {
      // Clamped at each digit, so that a very long exponent field cannot overflow.
      e = std::min(e * 10 + (t[i++] - '0'), 100000L);
    }
    scale += static_cast<int>(eneg ? -e : e);
    d.eform = true;
  }
  // Text left over after the number rejects the whole input.
  if (i != n)
    return std::nullopt;
  d.digits.append(whole);
  d.digits.append(frac);
  d.exp = scale;
  normalize(d);
  return d;
}

Decimal Decimal::of(int n) {
  Decimal d;
  d.neg = n < 0;
  d.digits = std::to_string(n < 0 ? -static_cast<long>(n) : n);
  normalize(d);
  return d;
}

std::string Decimal::str() const {
  std::string s;
  put(s);
  return s;
}

void Decimal::put(std::string& out, bool sign) const {
  if (zero()) {
    out += '0';
    return;
  }
  if (neg && sign)
    out += '-';
  const std::size_t n = digits.size();
  if (eform) {
    out += digits[0];
    if (n > 1) {
      out += '.';
      out.append(digits, 1);
    }
    // Digits "123426" with exp 23 give 23 + 6 - 1 = 28, printed as "1.23426E+28".
    const int e = sciexp();
    out += e < 0 ? "E-" : "E+";
    const int m = e < 0 ? -e : e;
    if (m < 10)
      out += '0';
    out += std::to_string(m);
    return;
  }
  if (exp >= 0) {
    out += digits;
    out.append(static_cast<std::size_t>(exp), '0');
    return;
  }
  // "933473" with exp -3 has 3 digits before the point; "5" with exp -2 gives -1, hence one zero
  // after the point: ".05".
  const long long whole = static_cast<long long>(n) + exp; // digits before the point
  if (whole > 0) {
    out.append(digits, 0, static_cast<std::size_t>(whole));
    out += '.';
    out.append(digits, static_cast<std::size_t>(whole));
    return;
  }
  out += '.';
  out.append(static_cast<std::size_t>(-whole), '0');
  out += digits;
}

std::string Decimal::listinglimit() const {
  Decimal plain = *this;
  plain.eform = false;
  std::string s = plain.str();
  if (s[0] == '.' || (s[0] == '-' && s.size() > 1 && s[1] == '.'))
    s.insert(s[0] == '-' ? 1 : 0, "0");
  const std::size_t dot = s.find('.');
  if (dot == std::string::npos)
    return s + ".00";
  // "0.5" has one decimal and becomes "0.50"; longer fractions are not cut.
  if (s.size() - dot - 1 < 2)
    s.append(2 - (s.size() - dot - 1), '0');
  return s;
}

// Compares by value because both sides are normalized; eform is ignored.
bool operator==(const Decimal& a, const Decimal& b) {
  return a.neg == b.neg && a.digits == b.digits && a.exp == b.exp;
}

Decimal operator*(const Decimal& a, const Decimal& b) {
  Decimal r;
  r.eform = a.eform || b.eform;
  if (a.zero() || b.zero())
    return r;
  r.neg = a.neg != b.neg;
  r.digits = muldigits(a.digits, b.digits);
  r.exp = a.exp + b.exp;
  normalize(r);
  return r;
}

Decimal operator+(const Decimal& a, const Decimal& b) {
  if (a.zero())
    return b;
  if (b.zero())
    return a;
  // Both operands are padded to the smaller exponent: 1.5 + 20 becomes "15" + "200" at exp -1,
  // giving "215", or 21.5.
  const int e = std::min(a.exp, b.exp);
  const std::string x = a.digits + std::string(static_cast<std::size_t>(a.exp - e), '0');
  const std::string y = b.digits + std::string(static_cast<std::size_t>(b.exp - e), '0');
  Decimal r;
  r.eform = a.eform || b.eform;
  r.exp = e;
  if (a.neg == b.neg) {
    r.digits = adddigits(x, y);
    r.neg = a.neg;
  } else if (cmpdigits(x, y) >= 0) {
    r.digits = subdigits(x, y);
    r.neg = a.neg;
  } else {
    r.digits = subdigits(y, x);
    r.neg = b.neg;
  }
  normalize(r);
  return r;
}

Decimal operator-(const Decimal& a) {
  Decimal r = a;
  // Zero stays unsigned, or it would no longer equal a parsed zero.
  if (!r.zero())
    r.neg = !r.neg;
  return r;
}

std::optional<Decimal> reciprocal(const Decimal& a) {
  if (a.zero())
    return std::nullopt;
  // digits = 2^x 5^y exactly, else the reciprocal does not end.
  std::string m = a.digits;
  int twos = 0, fives = 0;
  auto divides = [](const std::string& s, int k, std::string& q) {
    q.clear();
    int rem = 0;
    for (char c : s) {
      const int cur = rem * 10 + (c - '0');
      // Leading zeros of the quotient are skipped, since the loop below stops only when m is
      // exactly "1".
      if (!q.empty() || cur / k)
        q += static_cast<char>('0' + cur / k);
      rem = cur % k;
    }
    if (q.empty())
      q = "0";
    return rem == 0;
  };
  std::string q;
  while (m != "1") {
    if (divides(m, 2, q)) {
      ++twos;
    } else if (divides(m, 5, q)) {
      ++fives;
    } else {
      return std::nullopt;
    }
    m = q;
    // Bounds the number of divisions for a very long digit string.
    if (twos + fives > 2000)
      return std::nullopt;
  }
  // 1/(2^x 5^y) = 2^(k-x) 5^(k-y) / 10^k.
  const int k = std::max(twos, fives);
  std::string r = "1";
  for (int i = 0; i < k - twos; ++i)
    r = mulsmall(r, 2);
  for (int i = 0; i < k - fives; ++i)
    r = mulsmall(r, 5);
  Decimal d;
  d.neg = a.neg;
  d.digits = r;
  // For 0.8, digits "8" and exp -1, three twos give k = 3 and 5^3 = "125"; exp is -3 + 1 = -2, so
  // the result is 1.25.
  d.exp = -k - a.exp;
  d.eform = a.eform;
  normalize(d);
  return d;
}

} // namespace vellum::tdb
