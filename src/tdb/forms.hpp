// The listing forms of a chosen system: each range of what is chosen put
// into the form the listing prints (in place, in the database's arena), the
// functions the parameters reach, and what cannot be written in a listing,
// reported one by one.
#pragma once

#include <optional>
#include <set>
#include <vector>

#include "tdb/database.hpp"
#include "tdb/system.hpp"

namespace vellum::tdb {

struct Forms {
  std::vector<const Function*> functions; // reached, in database order; not R and RTLNP
  // Items that cannot be written in a listing (or reach one that cannot),
  // reported one by one; with --keep-going they are left out.
  std::vector<Report> errors;
  std::set<const Parameter*> leftparameters;
  std::set<const Function*> leftfunctions;
  // The first malformed expression of what was chosen: a syntax error.
  std::optional<Report> syntax;
  // The database's R and RTLNP where they are not the usual ones (null
  // otherwise): the listing's first two items are then the database's.
  const Function* ownr = nullptr;
  const Function* ownrtlnp = nullptr;
  std::vector<Report> notes;
};

// Puts every range of `sys` into its listing form.
Forms forms(Database& db, const System& sys);

// A database with its chosen system and that system's forms: what the
// listing is written from.
struct Chosen {
  Database db;
  System sys;
  Forms forms;
};

} // namespace vellum::tdb
