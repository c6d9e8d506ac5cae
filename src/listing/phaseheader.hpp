// The phase header: the phase's name, its sublattices with their site
// counts and its constituents, giving the phase title line.
#pragma once

#include "base/context.hpp"

namespace vellum {

// Entered with the phase's name line in `line`; returns after writing the
// title line. The constituent list may go on over several lines. True when
// `line` then holds the phase's first parameter line (a finished continued
// list followed directly by it), false when the header ended with its blank
// line (or the line after the constituent line) and the parameters begin
// with the next line.
bool phasehead(Context& ctx, Line& line, int& nlines);

// The sublattice formula of a constituent buffer (after the " : " turn into
// ")&(" and the continuation lines): second letters made small, each
// sublattice's list followed by its site count as a subscript.
std::string formula(std::string buf, int nsub, const Sites& sites);

} // namespace vellum
