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

// The functions that the parameters `keep` keeps (and the database's own
// R and RTLNP, where `forms` has them and keeps them) reach, directly or
// through others, by the names their ranges were read with (Range::names,
// in either style): by their place in the database. The one closure of
// what the kept items reach, for the reach and the listing's layout.
template <class Keep>
std::vector<char> keptreach(const Database& db, const System& sys, const Forms& forms, const Keep& keep);

// A database with its chosen system and that system's forms: what the
// listing is written from.
struct Chosen {
  Database db;
  System sys;
  Forms forms;
};

template <class Keep>
std::vector<char> keptreach(const Database& db, const System& sys, const Forms& forms, const Keep& keep) {
  std::vector<char> kept(db.functions.size());
  std::vector<const Function*> work;
  const auto reach = [&](const Ranged& def) {
    for (const Range& r : def.ranges)
      for (const std::string* n : r.names())
        if (const auto it = db.functionat.find(*n); it != db.functionat.end() && !kept[it->second]) {
          kept[it->second] = true;
          work.push_back(&db.functions[it->second]);
        }
  };
  for (const KeptPhase& k : sys.phases)
    for (const Parameter* p : k.parameters)
      if (keep(p))
        reach(p->def);
  for (const Function* own : {forms.ownr, forms.ownrtlnp})
    if (own && !forms.leftfunctions.count(own))
      reach(own->def);
  while (!work.empty()) {
    const Function* f = work.back();
    work.pop_back();
    reach(f->def);
  }
  return kept;
}

} // namespace vellum::tdb
