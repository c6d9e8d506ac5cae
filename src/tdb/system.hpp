// The system chosen from a database: its elements, the species, phases and
// parameters that belong to it, and the functions renamed for the listing.
// What is left out for a fault of the database is said in its notes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tdb/database.hpp"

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
  // Functions whose names the listing would read as T, P or an exponent
  // field, and the names they are listed by.
  std::map<std::string, std::string> renames;
  // The phases left out for a fault of the database, by name, and why
  // ("has no CONSTITUENT command").
  std::map<std::string, std::string> leftout;
  std::vector<Report> notes;

  const std::string& name(const std::string& function) const {
    auto it = renames.find(function);
    return it == renames.end() ? function : it->second;
  }
};

// Chooses the system of `symbols` (empty: every element but /- and VA).
// `unknown` receives a symbol the database does not define. `phases`, when
// not empty, names the phases kept (upper case, each defined by the
// database); else every phase is, but those the database's DEFAULT_COMMAND
// rejects (with a note naming them).
System choose(Database& db, const std::vector<std::string>& symbols, std::string& unknown,
              const std::vector<std::string>& phases = {});

} // namespace vellum::tdb
