/*
 * Handles text by column: fills lines, searches them, cuts or pads fields, and measures UTF-8.
 * Columns count from 1, so colfind can return 0 for no match, while findtext works in offsets from
 * 0 with npos; colfind converts between the two. The searches let memchr jump to candidate bytes.
 */
#include "base/text.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vellum {

void Line::assign(std::string_view text) {
  c_.fill(' ');
  if (!text.empty())
    std::memcpy(c_.data(), text.data(), std::min<std::size_t>(text.size(), kLineWidth));
}

namespace {

// Column of the first `ch` at or after `from`, 0 when there is none.
int colfindchar(std::string_view s, char ch, int from) {
  // A `from` below 1 counts as 1, so the subtraction cannot wrap to a huge offset.
  const std::size_t f = static_cast<std::size_t>(std::max(from, 1) - 1);
  if (f >= s.size())
    return 0;
  const void* hit = std::memchr(s.data() + f, ch, s.size() - f);
  return hit ? static_cast<int>(static_cast<const char*>(hit) - s.data()) + 1 : 0;
}

} // namespace

int colfind(std::string_view s, std::string_view text, int from) {
  if (text.size() == 1)
    return colfindchar(s, text[0], from);
  std::size_t k = findtext(s, text, static_cast<std::size_t>(std::max(from, 1) - 1));
  return k == std::string_view::npos ? 0 : static_cast<int>(k) + 1;
}

int colblank(std::string_view s, int from) {
  const int k = colfindchar(s, ' ', from);
  // Without a blank the result is the column just past the text: 3 for "AB".
  return k ? k : static_cast<int>(s.size()) + 1;
}

std::size_t findtext(std::string_view s, std::string_view text, std::size_t from) {
  // The search keys on the first non-blank of `text`, as blanks would stop memchr all along a
  // padded line. For " T", `a` is 1, so a hit at offset 5 means a start at 4.
  const std::size_t a = text.find_first_not_of(' ');
  // An empty or all-blank `text` has no such key and goes to the plain find.
  if (a == std::string_view::npos || from > s.size())
    return from > s.size() ? std::string_view::npos : s.find(text, from);
  const char key = text[a];
  // Starting `a` bytes further on keeps `at - a` from falling below `from`.
  for (std::size_t pos = from + a; pos < s.size();) {
    const void* hit = std::memchr(s.data() + pos, key, s.size() - pos);
    if (!hit)
      return std::string_view::npos;
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(hit) - s.data());
    const std::size_t start = at - a;
    if (start + text.size() <= s.size()) {
      std::size_t i = 0;
      while (i < text.size() && s[start + i] == text[i])
        ++i;
      if (i == text.size())
        return start;
    }
    pos = at + 1;
  }
  return std::string_view::npos;
}

bool Line::blank() const {
  int p = 1;
  return eoline(*this, p);
}

int siglen(std::string_view field) {
  // Ends at the first blank, not the last non-blank: "AL FE" gives 2.
  std::size_t k = field.find(' ');
  return static_cast<int>(k == std::string_view::npos ? field.size() : k);
}

std::string fit(std::string_view text, std::size_t w) {
  std::string s(text.substr(0, std::min(text.size(), w)));
  s.resize(w, ' ');
  return s;
}

std::string quote(std::string_view word, std::size_t shown) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  std::size_t n = std::min(word.size(), shown);
  // Not inside a UTF-8 character.
  while (n > 0 && n < word.size() && (static_cast<unsigned char>(word[n]) & 0xC0) == 0x80)
    --n;
  for (std::size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(word[i]);
    // Bytes from 0x80 up pass unchanged, so UTF-8 stays readable; a tab becomes \x09.
    if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (word.size() > shown)
    out += "...";
  return out;
}

std::size_t utf8sequence(const unsigned char* p, std::size_t avail) {
  // Read unchecked, so `avail` must be at least 1.
  const unsigned char c = p[0];
  std::size_t need = 0;
  // The range of the second byte, narrower after the leads that would
  // begin an overlong form, a surrogate or a code point past U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 3;
    lo = c == 0xE0 ? 0xA0 : 0x80;
    hi = c == 0xED ? 0x9F : 0xBF;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 4;
    lo = c == 0xF0 ? 0x90 : 0x80;
    hi = c == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < need; ++k) {
    // Tells a sequence that is valid so far but runs out from a malformed one: E2 82 alone gives
    // kCut, E2 41 gives 0.
    if (k >= avail)
      return kCut;
    const unsigned char b = p[k];
    if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF))
      return 0;
  }
  return need;
}

std::size_t utf8length(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s)
    n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

int utf8column(std::string_view text, std::size_t at) {
  // At 0, `at - 1` would wrap and rfind would search the whole text. In "ab\ncd", offset 4 finds
  // the newline at 2 and gives column 2.
  const std::size_t nl = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
  const std::size_t from = nl == std::string_view::npos ? 0 : nl + 1;
  return static_cast<int>(utf8length(text.substr(from, at - from))) + 1;
}

} // namespace vellum
