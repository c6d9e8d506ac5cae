// The shared records: the system's elements (set once from the element
// table) and the current phase (set by each phase header). The parameter
// renderer only reads them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellum {

// Element i (0 to nel-1) is the i-th element row of the listing's element
// table; a system has any number of them.
struct Quire1 {
  std::string phtex = std::string(24, ' '); // LaTeX form of the current phase
  std::vector<std::string> refph;           // reference phase as listed (24 columns)
  std::vector<std::string> reftex;          // its LaTeX form
  std::vector<std::string> elnam;           // symbol as listed (2 columns)
  std::vector<std::string> eltex;           // symbol as typeset: second letter small
  // The elements by their symbols' two-column keys (symbolkey), for the
  // lookups of every constituent: an open-addressed table of 1 + the
  // element's number (0: a free slot), its size a power of two at least
  // twice the number of elements. Empty until indexelements().
  std::vector<std::uint16_t> keys;
  std::vector<std::int32_t> slots;
};

inline std::size_t symbolslot(std::uint16_t key, std::size_t size) {
  return (static_cast<std::size_t>(key) * 40503u >> 4) & (size - 1);
}

// The two columns of a symbol of at most two characters as one key.
inline std::uint16_t symbolkey(std::string_view s) {
  const auto c0 = static_cast<unsigned char>(s.size() > 0 ? s[0] : ' ');
  const auto c1 = static_cast<unsigned char>(s.size() > 1 ? s[1] : ' ');
  return static_cast<std::uint16_t>(c0 << 8 | c1);
}

struct Quire2 {
  std::int32_t lphtex = 0;
  std::int32_t nel = 0;
  std::int32_t nsub = 0;
  std::vector<std::int32_t> lreftex;
  std::vector<std::int32_t> leltex;
};

// The first element whose symbol, as a 2-column field, equals `symbol`; -1
// when there is none (or the elements are not indexed yet).
inline int findelement(const Quire1& q1, std::string_view symbol) {
  symbol = trimmed(symbol);
  if (symbol.size() > 2 || q1.slots.empty())
    return -1;
  const auto key = symbolkey(symbol);
  for (std::size_t at = symbolslot(key, q1.slots.size());; at = (at + 1) & (q1.slots.size() - 1)) {
    const std::int32_t e = q1.slots[at];
    if (e == 0)
      return -1;
    if (q1.keys[static_cast<std::size_t>(e - 1)] == key)
      return e - 1;
  }
}

// Builds the symbol keys of the elements stored so far.
inline void indexelements(Quire1& q1, const Quire2& q2) {
  const auto n = std::min(static_cast<std::size_t>(q2.nel), q1.elnam.size());
  q1.keys.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view s = trimmed(q1.elnam[i]);
    q1.keys.push_back(s.size() <= 2 ? symbolkey(s) : 0);
  }
  std::size_t size = 8;
  while (size < 2 * n)
    size *= 2;
  q1.slots.assign(size, 0);
  // The first of equal symbols wins, as in the search by listing order.
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t at = symbolslot(q1.keys[i], size);
    while (q1.slots[at] != 0 && q1.keys[static_cast<std::size_t>(q1.slots[at] - 1)] != q1.keys[i])
      at = (at + 1) & (size - 1);
    if (q1.slots[at] == 0)
      q1.slots[at] = static_cast<std::int32_t>(i + 1);
  }
}

} // namespace vellum
