// The functions a chosen system's parameters reach, directly or through
// others, for both styles: each range is read once, by the style's own
// reader (for its listing form, or for the names it references), and what
// the walk finds is the same for both: a function used but not defined is
// an error at its first use, and an item that cannot be read, or that
// reaches one that cannot, is left out (with --keep-going).
#pragma once

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "assessment/uses.hpp"
#include "tdb/database.hpp"
#include "tdb/forms.hpp"
#include "tdb/system.hpp"

namespace vellum::tdb {

// An item of the system, named in a report only when one is made.
struct Subject {
  const Parameter* parameter = nullptr;
  const Function* function = nullptr;
  std::string name() const { return parameter ? "parameter " + describe(*parameter) : "function " + function->name; }
};

// R and RTLNP, which a listing holds as its first two items.
inline bool listingown(std::string_view name) {
  return name == "R" || name == "RTLNP";
}

// How a style reads one range of an item: false, reported into the forms,
// when it cannot be read; otherwise the range is set down as the style
// reads it (compacted, or its listing form) with the names of the
// functions it uses (Range::names), whether or not the database defines
// them.
class RangeReader {
public:
  virtual bool read(Range& r, const Subject& item) = 0;

protected:
  ~RangeReader() = default;
};

class Reach {
public:
  // `ownfirst`: R and RTLNP, where the database defines them, are read as
  // items of their own before what the parameters reach (the listing's
  // first two items), and are not among the functions listed.
  Reach(Database& db, const System& sys, Forms& out, RangeReader& reader, bool ownfirst);

  // Reads the parameters, R and RTLNP when `ownfirst`, and the functions
  // they reach; marks what cannot be read or reaches what cannot; lists
  // the functions reached, in database order.
  void run();
  // With parameters left out, keeps among the functions listed those that
  // the parameters kept (and the database's own R and RTLNP, where the
  // forms have them) reach, and those left out, to be named.
  void keptonly();
  // The function of a name; null when the database defines none.
  const Function* defined(std::string_view name) const;

private:
  bool item(const Subject& it, Ranged& def, int line, std::vector<int>* uses);
  // A definition read uses a function left out.
  bool reachesbad(const Ranged& def) const;
  std::size_t at(const Function* f) const { return static_cast<std::size_t>(f - db_.functions.data()); }

  Database& db_;
  const System& sys_;
  Forms& out_;
  RangeReader& reader_;
  bool ownfirst_;
  // Functions by their name as the database's names keep it: names compare
  // as pointers.
  std::unordered_map<const std::string*, const Function*> byname_;
  std::vector<char> reached_;
  std::vector<const Function*> work_;
  std::vector<char> bad_; // by the functions' places in the database
  std::set<std::string> undefined_;
  // The functions each function read uses, by their places.
  assessment::Uses uses_;
};

} // namespace vellum::tdb
