#include "tdb/reach.hpp"

#include <algorithm>

#include "assessment/uses.hpp"

namespace vellum::tdb {

Reach::Reach(Database& db, const System& sys, Forms& out, RangeReader& reader, bool ownfirst)
    : db_(db), sys_(sys), out_(out), reader_(reader), ownfirst_(ownfirst), reached_(db.functions.size()),
      bad_(db.functions.size()), uses_(db.functions.size()) {
  for (const Function& f : db_.functions)
    byname_.emplace(db_.names.intern(f.name), &f);
}

const Function* Reach::defined(std::string_view name) const {
  const auto it = byname_.find(db_.names.intern(name));
  return it == byname_.end() ? nullptr : it->second;
}

// Reads each range of an item and reaches the functions it uses (into
// `uses`, when given); false when a range cannot be read or it uses a
// function the database lacks (an error at its first use).
bool Reach::item(const Subject& it, Ranged& def, int line, std::vector<int>* uses) {
  bool ok = true;
  for (Range& r : def.ranges) {
    if (!reader_.read(r, it)) {
      ok = false;
      continue;
    }
    for (const std::string* n : r.names()) {
      const auto f = byname_.find(n);
      if (f == byname_.end()) {
        if (listingown(*n))
          continue;
        if (undefined_.insert(*n).second)
          out_.errors.push_back({line, assessment::undefineduse(it.name(), *n)});
        ok = false;
        continue;
      }
      const Function* g = f->second;
      const int k = static_cast<int>(at(g));
      if (uses && std::find(uses->begin(), uses->end(), k) == uses->end())
        uses->push_back(k);
      // R and RTLNP read as items of their own are not reached again.
      if (char& once = reached_[at(g)]; !once && !(ownfirst_ && listingown(*n))) {
        once = true;
        work_.push_back(g);
      }
    }
  }
  return ok;
}

bool Reach::reachesbad(const Ranged& def) const {
  for (const Range& r : def.ranges)
    for (const std::string* n : r.names())
      if (const auto f = byname_.find(n); f != byname_.end() && bad_[at(f->second)])
        return true;
  return false;
}

void Reach::run() {
  std::vector<int> uses;
  for (const KeptPhase& k : sys_.phases)
    for (Parameter* p : k.parameters)
      if (!item({p, nullptr}, p->def, p->line, nullptr))
        out_.leftparameters.insert(p);
  const auto function = [&](const Function* f) {
    uses.clear();
    if (!item({nullptr, f}, db_.functions[at(f)].def, f->line, &uses))
      bad_[at(f)] = true;
    uses_[at(f)] = uses;
  };
  if (ownfirst_)
    for (const Function* f : {defined("R"), defined("RTLNP")})
      if (f)
        function(f);
  while (!work_.empty()) {
    const Function* f = work_.back();
    work_.pop_back();
    function(f);
  }
  // A function that reaches a bad one is bad, and so is a parameter that
  // reaches it.
  if (std::find(bad_.begin(), bad_.end(), true) != bad_.end() || !undefined_.empty()) {
    assessment::spread(uses_, bad_);
    for (const KeptPhase& k : sys_.phases)
      for (const Parameter* p : k.parameters)
        if (reachesbad(p->def))
          out_.leftparameters.insert(p);
  }
  for (std::size_t i = 0; i < bad_.size(); ++i)
    if (bad_[i])
      out_.leftfunctions.insert(&db_.functions[i]);
  for (std::size_t i = 0; i < db_.functions.size(); ++i)
    if (reached_[i] && !(ownfirst_ && listingown(db_.functions[i].name)))
      out_.functions.push_back(&db_.functions[i]);
  // Reports in the order of the database's lines.
  bylines(out_.errors);
}

void Reach::keptonly() {
  if (out_.leftparameters.empty())
    return;
  const std::vector<char> kept =
      keptreach(db_, sys_, out_, [&](const Parameter* p) { return !out_.leftparameters.count(p); });
  std::erase_if(out_.functions, [&](const Function* f) { return !kept[at(f)] && !bad_[at(f)]; });
}

} // namespace vellum::tdb
