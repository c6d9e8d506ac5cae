// Function rendering: the listing's function list (mode 1) and one
// parameter expression (mode 2), with their temperature ranges.
#pragma once

#include "base/context.hpp"
#include "base/text.hpp"

namespace vellum {

// The end of an excess table's row.
inline constexpr std::string_view kRowEnd = "\\\\";

// Renders the block that starts in `line`: in mode 1 (`mode` == 1) the
// function list, otherwise the expression from column `position` on. Reads
// the block's further lines itself and returns, in `line` and `position`, the
// line that ended it (a blank line, position 81; in mode 2 also the next
// parameter's line, at its first non-blank column). With `tabflag` 1 the
// expression fills an excess-table cell: ranges are left out and the row
// ends with "\\".
void fun2latex(Context& ctx, Line& line, int& position, const int& mode, int& nlines, const int& tabflag);

} // namespace vellum
