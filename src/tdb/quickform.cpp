#include "tdb/quickform.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "driver/base/text.hpp"
#include "tdb/decimal.hpp"

namespace vellum::tdb {

namespace {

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
#if VELLUM_SIMD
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
      const std::size_t j = numberend(s, i, &listing);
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
        while (i < n && isdig(s[i]) && i - d < kPowerDigits)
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

} // namespace vellum::tdb
