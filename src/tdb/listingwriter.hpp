// The listing that LIST-DATA would print for a system of a database, in the
// layout the conversion core reads: header lines, element rows, species,
// one block per phase (model lines, sublattices, constituents, parameters
// with their reference-state terms) and the function list. No line passes
// column 80.
#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tdb/database.hpp"
#include "tdb/forms.hpp"

namespace vellum::tdb {

// The listing is handed on in pieces of about this size: large enough to
// spread a stream call's cost over many lines, small enough to stay in the
// cache.
inline constexpr std::size_t kPiece = std::size_t{1} << 18;

// Writes the listing of `sys` to `out`, its expressions in the listing form
// that forms() gave them. Items that cannot be laid out in 80 columns are
// reported in `errors` (and left out); items in the forms' left-out sets
// are not written.
void writelisting(const Chosen& c, const std::string& dbname, std::ostream& out, std::vector<Report>& errors);

// The same listing a piece at a time, for a reader that takes it as it is
// made: `next` appends the next piece (the head, then each phase, then the
// function list) to `out`, false once all is written. What it refers to
// must outlive it.
class ListingWriter {
public:
  ListingWriter(const Chosen& c, const std::string& dbname, std::vector<Report>& errors);
  ~ListingWriter();
  bool next(std::string& out);

private:
  class Writer;
  std::unique_ptr<Writer> w_;
};

// True when the listing of `sys` is sure to be written whole, with no
// error: nothing is left out, and every site line, constituent, parameter
// head and expression is short enough for its lines. False is no verdict:
// only writing the listing tells.
bool fitsalways(const Chosen& c);

} // namespace vellum::tdb
