/*
 * Keeps a line as blank-padded columns counted from 1, and cuts, searches and compares such fields
 * with trailing blanks carrying no meaning.
 */
#include "driver/text.hpp"

#include <algorithm>
#include <cstring>

namespace vellum {

void Line::assign(std::string_view text) {
  // Wipes the previous line first, since a shorter text overwrites only its own length.
  c_.fill(' ');
  std::memcpy(c_.data(), text.data(), std::min<std::size_t>(text.size(), kLineWidth));
}

std::string_view Line::cols(int a, int b) const {
  a = std::max(a, 1);
  b = std::min(b, kLineWidth);
  if (a > b)
    return {};
  return {c_.data() + (a - 1), static_cast<std::size_t>(b - a + 1)};
}

int Line::find(char ch, int from) const {
  from = std::max(from, 1);
  // Further out, the length given to memchr would go negative and wrap to a huge size_t.
  if (from > kLineWidth)
    return 0;
  const void* hit = std::memchr(c_.data() + (from - 1), ch, static_cast<std::size_t>(kLineWidth - from + 1));
  return hit ? static_cast<int>(static_cast<const char*>(hit) - c_.data()) + 1 : 0;
}

int Line::find(std::string_view text, int from) const {
  std::string_view rest = cols(from, kLineWidth);
  std::size_t k = rest.find(text);
  // With from 6 and k 2 the match is at column 8; 0 means none.
  return k == std::string_view::npos ? 0 : std::max(from, 1) + static_cast<int>(k);
}

bool Line::blank() const {
  int p = 1;
  return eoline(*this, p);
}

bool fieldeq(std::string_view a, std::string_view b) {
  // Longer one first, so "AB" equals "AB  " in either order.
  if (a.size() < b.size())
    std::swap(a, b);
  if (a.substr(0, b.size()) != b)
    return false;
  return std::all_of(a.begin() + static_cast<std::ptrdiff_t>(b.size()), a.end(), [](char ch) { return ch == ' '; });
}

int siglen(std::string_view field) {
  std::size_t k = field.find(' ');
  return static_cast<int>(k == std::string_view::npos ? field.size() : k);
}

std::string fit(std::string_view text, std::size_t w) {
  std::string s(text.substr(0, std::min(text.size(), w)));
  s.resize(w, ' ');
  return s;
}

// Leaves position on the first non-blank column, or at width + 1 when only blanks remain.
bool eoline(const char* line, int& position, int width) {
  if (position < 1)
    position = 1;
  while (position <= width) {
    if (line[position - 1] != ' ')
      return false;
    ++position;
  }
  return true;
}

} // namespace vellum
