// The system chosen from a database: its elements, the species, phases,
// parameters and functions that belong to it, and what cannot be written in
// a listing.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tdb/database.hpp"
#include "tdb/expression.hpp"

namespace vellum::tdb {

struct KeptPhase {
  const Phase* phase = nullptr;
  std::vector<std::vector<const std::string*>> constituents; // the kept ones, in the phase's lists
  std::vector<Parameter*> parameters;                        // end members first, then interactions
};

struct System {
  std::vector<const Element*> elements; // alphabetical, without VA and /-
  std::vector<std::string> species;     // every kept species name, elements and VA included, alphabetical
  std::vector<KeptPhase> phases;
  std::vector<const Function*> functions; // referenced, in database order
  std::map<std::string, std::string> renames;
  std::vector<Report> notes;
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

  const std::string& name(const std::string& function) const {
    auto it = renames.find(function);
    return it == renames.end() ? function : it->second;
  }
};

// Chooses the system of `symbols` (empty: every element but /- and VA).
// `unknown` receives a symbol the database does not define.
// The ranges of what is chosen are put into their listing form, in place.
System choose(Database& db, const std::vector<std::string>& symbols, std::string& unknown);

} // namespace vellum::tdb
