// The listing that LIST-DATA would print for a system of a database, in the
// layout the conversion core reads: header lines, element rows, species,
// one block per phase (model lines, sublattices, constituents, parameters
// with their reference-state terms) and the function list. No line passes
// column 80.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tdb/database.hpp"
#include "tdb/system.hpp"

namespace vellum::tdb {

// Writes the listing of `sys` to `out`, its expressions in the listing form
// that choose() gave them. Items that cannot be laid out in 80 columns are
// reported in `errors` (and left out); items in the system's left-out sets
// are not written.
void writelisting(const Database& db, const System& sys, const std::string& dbname, std::ostream& out,
                  std::vector<Report>& errors);

} // namespace vellum::tdb
