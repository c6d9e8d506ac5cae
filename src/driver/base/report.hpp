// What a reading says of its input, as a value: a line of it and a text,
// a note (what was skipped or assumed: it does not change how the run
// ends) or an error. Only the program's driver puts reports into words on
// the error stream.
#pragma once

#include <string>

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

} // namespace vellum
