// The fixed-width text model every routine works on: an 80-column line
// buffer read by columns counted from 1, blank-filled fields, the
// first-blank rule and the blank-skipping scan `eoline`.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The fast paths that read sixteen characters at a time, where the machine
// has the instructions; a plain build (VELLUM_PLAIN) takes the portable
// branch of each, which the tests then run.
#if defined(__SSE2__) && !defined(VELLUM_PLAIN)
#define VELLUM_SIMD 1
#include <emmintrin.h>
#else
#define VELLUM_SIMD 0
#endif

namespace vellum {

inline constexpr int kLineWidth = 80;
// The listing's name fields (phase names, constituents, reference phases)
// and the phase-name table's name column are this wide.
inline constexpr int kNameWidth = 24;

// Characters are single bytes; the only blank is the space.
constexpr bool isdig(char ch) {
  return ch >= '0' && ch <= '9';
}
constexpr bool iscap(char ch) {
  return ch >= 'A' && ch <= 'Z';
}
constexpr bool issmall(char ch) {
  return ch >= 'a' && ch <= 'z';
}
// A capital made small: its code plus 32.
constexpr char tosmall(char cap) {
  return static_cast<char>(cap + 32);
}
// Case folded to capitals: a small letter made capital, anything else as
// it is.
constexpr char upcase(char ch) {
  return issmall(ch) ? static_cast<char>(ch - 32) : ch;
}
// A text with its small letters made capitals.
inline std::string upcased(std::string_view s) {
  std::string u(s);
  for (char& ch : u)
    ch = upcase(ch);
  return u;
}
// Whether `text` is `capitals` (a name in capitals) written in any case.
inline bool named(std::string_view text, std::string_view capitals) {
  if (text.size() != capitals.size())
    return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (upcase(text[i]) != capitals[i])
      return false;
  return true;
}

// Columns of a text of any length, counted from 1 as in a line. A column
// outside the text reads as a blank.
inline char colat(std::string_view s, int col) {
  return col >= 1 && col <= static_cast<int>(s.size()) ? s[static_cast<std::size_t>(col - 1)] : ' ';
}
// Columns a..b, clamped to the text; empty when a > b.
inline std::string_view colpart(std::string_view s, int a, int b) {
  a = a < 1 ? 1 : a;
  b = b < static_cast<int>(s.size()) ? b : static_cast<int>(s.size());
  if (a > b)
    return {};
  return {s.data() + (a - 1), static_cast<std::size_t>(b - a + 1)};
}
// Column of the first `text` at or after `from`, 0 when there is none.
int colfind(std::string_view s, std::string_view text, int from = 1);
// Column of the first blank at or after `from`, or the column after the
// text when there is none.
int colblank(std::string_view s, int from = 1);

// The bytes among the sixteen at `p` that equal `ch`, as bits (bit 0 for
// p[0]). All sixteen must be readable.
inline unsigned match16(const char* p, char ch) {
#if VELLUM_SIMD
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(ch))));
#else
  unsigned bits = 0;
  for (unsigned i = 0; i < 16; ++i)
    bits |= static_cast<unsigned>(p[i] == ch) << i;
  return bits;
#endif
}

// The bytes among the sixteen at `p` that are digits, as bits.
inline unsigned digits16(const char* p) {
#if VELLUM_SIMD
  const __m128i v = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8('0'));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(9)), v)));
#else
  unsigned bits = 0;
  for (unsigned i = 0; i < 16; ++i)
    bits |= static_cast<unsigned>(isdig(p[i])) << i;
  return bits;
#endif
}

#if VELLUM_SIMD
// The small letters among sixteen bytes: 0xFF in each byte that is one.
// The bytes are compared signed, less 128, so that none from 0x80 up is.
inline __m128i small16(__m128i v) {
  const __m128i s = _mm_xor_si128(v, _mm_set1_epi8(-128));
  return _mm_and_si128(_mm_cmpgt_epi8(s, _mm_set1_epi8('a' - 1 - 128)),
                       _mm_cmplt_epi8(s, _mm_set1_epi8('z' + 1 - 128)));
}
#endif

// One listing line: exactly 80 columns, blank-filled. Every column outside
// 1..80 reads as a blank, so look-ahead never leaves the buffer; the storage
// runs on blank for kLinePad columns past 80, so that a scan that stands in
// the line may look a few columns ahead without a test (at()).
inline constexpr int kLinePad = 16;

class Line {
public:
  Line() { c_.fill(' '); }
  explicit Line(std::string_view text) { assign(text); }

  // Cut to 80 columns or fill with blanks.
  void assign(std::string_view text);

  char operator()(int col) const { return col >= 1 && col <= kLineWidth ? c_[static_cast<std::size_t>(col - 1)] : ' '; }
  // Column `col` for 1 <= col <= 80 + kLinePad, untested.
  char at(int col) const { return c_[static_cast<std::size_t>(col - 1)]; }

  // Columns a..b, clamped to the line; empty when a > b.
  std::string_view cols(int a, int b) const { return colpart(view(), a, b); }
  // Columns a..b for 1 <= a <= b + 1 <= 81, untested.
  std::string_view span(int a, int b) const { return {c_.data() + (a - 1), static_cast<std::size_t>(b - a + 1)}; }
  std::string_view view() const { return {c_.data(), static_cast<std::size_t>(kLineWidth)}; }

  // Column of the first `ch` at or after `from`, 0 when there is none.
  int find(char ch, int from = 1) const {
    return first(from, [ch](const char* p) { return match16(p, ch); });
  }
  // Column of the first of `a`, `b` and `c` at or after `from`.
  int findany(char a, char b, char c, int from = 1) const {
    return first(from, [=](const char* p) { return match16(p, a) | match16(p, b) | match16(p, c); });
  }
  int find(std::string_view text, int from = 1) const { return colfind(view(), text, from); }
  // Column of the first non-blank at or after `from`, 0 when there is none.
  int nonblank(int from = 1) const {
    return first(from, [](const char* p) { return ~match16(p, ' ') & 0xFFFFu; });
  }
  bool blank() const;
  // The line's text without the blanks around it; empty for a blank line.
  // A line is mostly blank after its text: those columns are passed eight
  // at a time.
  std::string_view text() const {
    const int a = nonblank();
    if (a == 0)
      return {};
    std::size_t b = kLineWidth;
    constexpr std::uint64_t kBlanks = 0x2020202020202020u;
    for (std::uint64_t w; b >= 8; b -= 8) {
      std::memcpy(&w, c_.data() + b - 8, 8);
      if (w != kBlanks)
        break;
    }
    while (c_[b - 1] == ' ')
      --b;
    const std::size_t from = static_cast<std::size_t>(a - 1);
    return {c_.data() + from, b - from};
  }

  char* data() { return c_.data(); }
  const char* data() const { return c_.data(); }

private:
  // The first column at or after `from` that `bits` marks, sixteen columns
  // at a time: a look from column 80 reads the 15 blank columns of storage
  // past it, and a hit there is past the line.
  template <class Bits> int first(int from, Bits bits) const {
    static_assert(kLinePad >= 15);
    for (int i = (from < 1 ? 1 : from) - 1; i < kLineWidth; i += 16)
      if (const unsigned m = bits(c_.data() + i)) {
        const int col = i + std::countr_zero(m) + 1;
        return col <= kLineWidth ? col : 0;
      }
    return 0;
  }
  std::array<char, kLineWidth + kLinePad> c_{};
};

// Position of the first `text` in `s` at or after index `from`, npos when
// there is none. Anchored on the text's first non-blank character, since
// blanks are the commonest character of a listing.
std::size_t findtext(std::string_view s, std::string_view text, std::size_t from = 0);

// First-blank rule: the column of the first blank minus one. A text without
// any blank counts in full.
int siglen(std::string_view field);
inline std::string_view sig(std::string_view field) {
  return field.substr(0, static_cast<std::size_t>(siglen(field)));
}

// A text without its trailing blanks (the blank-filled field's content),
// and without the blanks on both sides.
inline std::string_view trimmed(std::string_view s) {
  return s.substr(0, s.find_last_not_of(' ') + 1);
}
inline std::string_view stripped(std::string_view s) {
  const std::size_t a = s.find_first_not_of(' ');
  return a == std::string_view::npos ? std::string_view() : trimmed(s.substr(a));
}

// Assignment to a field of width `w`: cut or blank-filled.
std::string fit(std::string_view text, std::size_t w);

// A name holds a character that LaTeX takes for its own in a name ("_",
// "#", "%", "&" or "$"), which must then be escaped.
inline bool latexown(char c) {
  return c == '_' || c == '#' || c == '%' || c == '&' || c == '$';
}
inline bool haslatexown(std::string_view s) {
  for (const char c : s)
    if (latexown(c))
      return true;
  return false;
}

// A word of an input file as a report on the terminal quotes it: control
// bytes (and DEL) shown as \xHH, a word of more than `shown` characters
// (40 unless said) cut there and "..." added.
std::string quote(std::string_view word, std::size_t shown = 40);

// The length of the valid UTF-8 sequence that begins `p` (`avail` bytes
// readable), 0 for a byte that begins none, or kCut for a valid beginning
// that the bytes end inside of.
inline constexpr std::size_t kCut = static_cast<std::size_t>(-1);
std::size_t utf8sequence(const unsigned char* p, std::size_t avail);
// The characters of UTF-8 text: its bytes that do not continue a
// sequence.
std::size_t utf8length(std::string_view s);
// The column of text[at] in its line, counted in characters from 1.
int utf8column(std::string_view text, std::size_t at);

// Moves `position` to the first non-blank column at or after it and answers
// whether the rest of `line` is blank (`position` then stands at column 81,
// or where it stood when that was already past the line).
inline bool eoline(const Line& line, int& position) {
  if (position < 1)
    position = 1;
  if (position > kLineWidth)
    return true;
  if (const int col = line.nonblank(position)) {
    position = col;
    return false;
  }
  position = kLineWidth + 1;
  return true;
}

} // namespace vellum
