// The database front end: reads a TDB database whole, chooses the system and
// gives the listing the conversion core reads, with every note and error on
// the database reported at its line.
#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vellum::tdb {

struct Options {
  std::vector<std::string> elements; // the system; empty: every element
  bool keepgoing = false;            // leave out what cannot be written
};

class PulledListing;

struct Prepared {
  Prepared();
  Prepared(Prepared&&) noexcept;
  Prepared& operator=(Prepared&&) noexcept;
  ~Prepared();

  enum Result {
    Ready,      // the listing is complete
    Partial,    // items were left out (--keep-going): the run ends with status 1
    Failed,     // a syntax error or items that cannot be written: no document
    NoElement,  // a symbol the database does not define: a usage failure
    Unreadable, // the stream failed: a file failure
  } result = Ready;
  // One line each, "vellum: DB:LINE: ...", notes first.
  std::vector<std::string> reports;
  // The closing line of a run that did not complete, or of a partial one.
  std::string summary;
  // The listing, when no stream was given for it.
  std::string listing;
  // The listing made as it is read, when that was asked for and the
  // system's listing is sure to be written whole (see prepare).
  std::unique_ptr<PulledListing> pulled;
};

// A system's listing made a phase at a time as its reader asks for more,
// so that it is neither held whole nor written out first. It keeps the
// database it is made from.
class PulledListing {
public:
  virtual ~PulledListing() = default;
  virtual std::istream& stream() = 0;
  // Once it was read to its end: true, with the reports and closing line a
  // written listing would have had, when an item could not be laid out
  // after all.
  virtual bool failed(std::vector<std::string>& reports, std::string& summary) const = 0;
};

// `label` names the database in reports (its path as given). The database
// is read from a stream a block at a time, so that its text is never held
// whole, or from a text. The listing goes to `listing` (Prepared::listing
// when null); nothing is written to it when the result is Failed,
// NoElement or Unreadable. With `pull`, a listing that is sure to be
// written whole (nothing left out, every item short enough for its lines)
// is not written there but made as it is read, from Prepared::pulled.
Prepared prepare(std::istream& in, const std::string& label, const Options& options, std::ostream* listing = nullptr,
                 bool pull = false);
Prepared prepare(std::string_view text, const std::string& label, const Options& options,
                 std::ostream* listing = nullptr);

// The document's name for a database: "cost" and the system's symbols in
// lower case, system order ("cost-al-zn"), when they were chosen.
std::string documentstem(const std::string& stem, const Options& options);

// A listing name that names a database: it ends in ".tdb", any case.
bool isdatabase(std::string_view name);

} // namespace vellum::tdb
