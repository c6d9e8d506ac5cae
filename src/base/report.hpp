// What a reading says of its input, as a value: a line of it and a text,
// a note (what was skipped or assumed: it does not change how the run
// ends) or an error. Only the program's driver puts reports into words on
// the error stream.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <string>
#include <vector>

namespace vellum {

// At a line of the input; line 0 is the whole input.
struct Report {
  int line = 0;
  std::string text;
  bool note = false;
  // The line of the item it is about, where that is not its own line (a
  // parameter given again is about the one kept); 0 when it is.
  int about = 0;
};

// Whether what is at line `a` comes before what is at line `b` in a
// source's order, with what is on the whole source (line 0) last.
inline bool beforeline(int a, int b) {
  return (a == 0 ? INT_MAX : a) < (b == 0 ? INT_MAX : b);
}

// Reports in the order of their lines, those of one line as they came
// (line 0, the whole input, first).
inline void bylines(std::vector<Report>& reports) {
  std::stable_sort(reports.begin(), reports.end(), [](const Report& x, const Report& y) { return x.line < y.line; });
}

// The one note that stands for `n` notes on items outside a chosen
// system (its elements or its phases), which are not shown.
inline Report outsidecount(std::size_t n) {
  return {0, std::to_string(n) + (n == 1 ? " note" : " notes") + " on items outside the chosen system not shown", true};
}

} // namespace vellum
