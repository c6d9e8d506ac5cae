// What the database wing says of a database, as values: each report a line
// of it and a text, and the verdict that ends its work with them. Only the
// program's driver puts them into words on the error stream.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/report.hpp"

namespace vellum::tdb {

// A note or an error at a line of the database (line 0: the whole
// database).
using vellum::Report;

// How the work on one database ended.
struct Verdict {
  enum Kind {
    Complete,   // what it gives the run (a listing, an assessment) is whole
    Partial,    // items were left out (--keep-going): the run ends with status 1
    Stopped,    // a syntax error or items that cannot be written or typeset: no document
    Usage,      // the system asks for what the database lacks
    Unreadable, // the database or the listing's scratch file failed
  } kind = Complete;
  std::string file;            // the database, as it was named
  std::vector<Report> reports; // notes and errors, in order
  // The closing report of a run that is not complete.
  std::optional<Report> closing;
  // The database holds no command (its reader may tell what else the file
  // is).
  bool nocommand = false;
};

} // namespace vellum::tdb
