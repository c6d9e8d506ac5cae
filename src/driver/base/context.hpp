// What every routine of one run shares besides the line buffer, its position
// and `nlines`: the listing, the document, the terminal, the phase-name
// table and the shared records.
#pragma once

#include <array>
#include <ostream>
#include <string>

#include "driver/base/document.hpp"
#include "driver/base/listing.hpp"
#include "driver/base/records.hpp"

namespace vellum {

class PhaseNames; // the phase-name table, one floor up

// Sublattices with a site text of their own; numbers past the table share
// its last entry.
inline constexpr std::size_t kSiteTable = 64;
using Sites = std::array<std::string, kSiteTable>;

struct Context {
  Listing& listing;
  Document& doc;
  std::ostream& term;
  PhaseNames& names;
  Quire1 quire1;
  Quire2 quire2;
  // Site texts of the sublattices. Not cleared between phases: a constituent
  // list with more sublattices than site counts uses what an earlier phase
  // left.
  Sites sites;
};

} // namespace vellum
