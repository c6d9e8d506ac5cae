// The database front end: reads a TDB database whole, chooses the system
// and writes the listing the conversion core reads, with every note and
// error on the database in its verdict. Every run takes a database through
// the source (source.hpp); the tests take the listing through prepare().
#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tdb/forms.hpp"
#include "tdb/verdict.hpp"

namespace vellum::tdb {

// What to take from a database.
struct Request {
  // The system's symbols, in upper case, in the order given (the first one
  // the database lacks is named); empty: every element.
  std::vector<std::string> elements;
  bool keepgoing = false; // leave out what cannot be written
  // What the run makes of the system. Listing: the classic run's listing.
  // Journal: the system as the database writes it (see assess.hpp), and
  // the notes on its reference list. Check (--check): the same, with every
  // function of the database when the system is every element (and, of
  // the whole database, no reach of the functions: the check reads every
  // range itself);
  // nothing it finds in the expressions stops it (the check says it).
  enum class Use { Listing, Journal, Check };
  Use use = Use::Listing;
  // The phases kept, in upper case (the first one the database lacks is
  // named); empty: every phase but those the database rejects.
  std::vector<std::string> phases = {};
};

// Writes the listing of the system that `request` chooses to `listing`
// (nothing when the verdict is Stopped, Usage or Unreadable). `label` names
// the database in the verdict (its path as given).
Verdict prepare(std::string_view text, const std::string& label, const Request& request, std::string& listing);

// The two halves of prepare, which the source takes too. `select` reads
// what the database gives the system, from a stream a block at a time (so
// that its text is never held whole) or from a text; null, with the
// verdict that ends the run, when it gives no listing. `settle` is the
// verdict once the listing was written, with what its layout could not
// hold.
std::unique_ptr<Chosen> select(std::istream& in, const std::string& label, const Request& request, Verdict& verdict);
std::unique_ptr<Chosen> select(std::string_view text, const std::string& label, const Request& request,
                               Verdict& verdict);
void settle(const Chosen& c, const Request& request, std::vector<Report> laid, Verdict& verdict);

} // namespace vellum::tdb
