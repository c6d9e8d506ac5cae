// The phase header: the phase's name, its sublattices with their site
// counts and its constituents, giving the phase title line.
#pragma once

#include "driver/base/context.hpp"

namespace vellum {

// Entered with the phase's name line in `line`; returns after writing the
// title line, with the line read after the constituent line in `line`.
void phasehead(Context& ctx, Line& line, int& nlines);

// The sublattice formula of a constituent buffer (after the " : " turn into
// ")&(" and the continuation line): second letters made small, each
// sublattice's list followed by its site count as a subscript.
std::string formula(std::string buf, int nsub, const Sites& sites);

} // namespace vellum
