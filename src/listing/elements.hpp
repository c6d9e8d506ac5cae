// The element table: the system's elements with their reference phases, and
// the document's system title.
#pragma once

#include "base/context.hpp"

namespace vellum {

// Reads from the "ELEMENT " header to the blank line after the element rows,
// which it leaves in `line`.
void elements(Context& ctx, Line& line, int& nlines);

} // namespace vellum
