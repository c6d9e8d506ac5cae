#include "tdb/forms.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_map>

#include "driver/base/text.hpp"
#include "tdb/expression.hpp"
#include "tdb/quickform.hpp"

namespace vellum::tdb {

namespace {

// R and RTLNP are the listing's own first two items.
bool listingown(const std::string& n) {
  return n == "R" || n == "RTLNP";
}

void addname(std::vector<const std::string*>& names, const std::string* n) {
  if (std::find(names.begin(), names.end(), n) == names.end())
    names.push_back(n);
}

// An item of the system, named in a report only when one is made.
struct Item {
  const Parameter* parameter = nullptr;
  const Function* function = nullptr;
  std::string name() const { return parameter ? "parameter " + describe(*parameter) : "function " + function->name; }
};

class Former {
public:
  Former(Database& db, const System& sys, Forms& out) : db_(db), sys_(sys), out_(out), reached_(db.functions.size()) {
    rename_ = [this](const std::string& n) -> const std::string& { return sys_.name(n); };
    // Names pass through it only when some function is renamed.
    renaming_ = sys_.renames.empty() ? nullptr : &rename_;
    for (Function& f : db_.functions)
      byname_.emplace(db_.names.intern(f.name), &f);
  }

  void parameters();
  void own();
  void functions();
  void propagate();
  void usual();
  void renamed();
  void keptonly();

private:
  bool parse(Ranged& def, const Item& item);
  bool form(Range& r, const Item& item);
  bool use(int line, const Item& item);
  bool badname(const std::string* n) const;
  // The database's function of that name; null when it defines none.
  Function* defined(std::string_view name) {
    const auto it = byname_.find(db_.names.intern(name));
    return it == byname_.end() ? nullptr : it->second;
  }
  bool reachesbad(const Ranged& def) const;
  const Function* usualas(const Function* f, std::string_view usual);

  Database& db_;
  const System& sys_;
  Forms& out_;
  Rename rename_;
  const Rename* renaming_ = nullptr;
  // Functions by their name as the database's names keep it: each name a
  // range references is kept there once, so names compare as pointers.
  std::unordered_map<const std::string*, Function*> byname_;
  std::set<const Function*> bad_;
  std::set<std::string> undefined_;
  // Which functions the parameters reach, by their place in the database,
  // and those still to be read.
  std::vector<char> reached_;
  std::vector<Function*> work_;
  // The names the item being read references.
  std::vector<const std::string*> names_;
  // Room the forms are made in, kept from range to range.
  Quick quick_;
  std::string scratch_;
  std::vector<const std::string*> refs_;
  bool lognoted_ = false;
};

// One range put into its listing form. The commonest expressions are
// written in one pass; the others are read into terms first.
bool Former::form(Range& r, const Item& item) {
  Printed p;
  std::optional<Expression> read;
  if (!quickform(r.expr(), renaming_, quick_, scratch_)) {
    read = Expression::parse(r.expr());
    if (read->ok())
      p = read->print(renaming_);
    const std::string& why = read->ok() ? p.error : read->error();
    if (read->malformed()) {
      if (!out_.syntax)
        out_.syntax = Report{r.line, item.name() + ": a malformed expression: " + why};
      return false;
    }
    if (!why.empty()) {
      out_.errors.push_back({r.line, item.name() + " cannot be written in a listing: " + why});
      return false;
    }
  }
  const std::string& text = read ? p.text : quick_.text;
  const std::vector<std::string>& used = read ? read->names() : quick_.names;
  const bool usedlog = read ? read->usedlog() : quick_.log;
  if (text.size() > UINT32_MAX) {
    out_.errors.push_back({r.line, item.name() + " cannot be written in a listing: an expression too long"});
    return false;
  }
  // The listing form takes the place of the text it was read from when it
  // fits there, as it mostly does (blanks and "#" are dropped).
  if (text.size() > r.size)
    r.text = db_.arena.text(text).data();
  else if (!text.empty())
    std::memcpy(r.text, text.data(), text.size());
  r.size = static_cast<std::uint32_t>(text.size());
  refs_.clear();
  for (const std::string& n : used)
    refs_.push_back(db_.names.intern(n));
  r.nameat = db_.arena.copy(std::span<const std::string* const>(refs_)).data();
  r.nnames = static_cast<std::uint32_t>(refs_.size());
  r.written = true;
  if (usedlog && !lognoted_) {
    out_.notes.push_back({r.line, "LOG read as the natural logarithm"});
    lognoted_ = true;
  }
  return true;
}

// Each range of an item is read once: its listing form replaces its text.
// The names it references are gathered in names_.
bool Former::parse(Ranged& def, const Item& item) {
  names_.clear();
  bool ok = true;
  for (Range& r : def.ranges) {
    if (!r.written && !form(r, item)) {
      ok = false;
      continue;
    }
    for (const std::string* n : r.names())
      addname(names_, n);
  }
  return ok;
}

// The functions of names_ reached; an undefined name is an error at its
// first use.
bool Former::use(int line, const Item& item) {
  bool ok = true;
  for (const std::string* n : names_) {
    if (listingown(*n))
      continue;
    auto it = byname_.find(n);
    if (it == byname_.end()) {
      if (undefined_.insert(*n).second)
        out_.errors.push_back(
            {line, item.name() + " uses the function " + *n + ", which the database does not define"});
      ok = false;
    } else if (char& once = reached_[static_cast<std::size_t>(it->second - db_.functions.data())]; !once) {
      once = true;
      work_.push_back(it->second);
    }
  }
  return ok;
}

void Former::parameters() {
  for (const KeptPhase& k : sys_.phases)
    for (Parameter* p : k.parameters) {
      const Item item{p, nullptr};
      const bool own = parse(p->def, item);
      if (!use(p->line, item) || !own)
        out_.leftparameters.insert(p);
    }
}

// The database's own R and RTLNP stand in the listing as its first two
// items, whatever reaches them.
void Former::own() {
  for (Function* f : {defined("R"), defined("RTLNP")}) {
    if (!f)
      continue;
    const Item item{nullptr, f};
    if (!parse(f->def, item) || !use(f->line, item))
      bad_.insert(f);
  }
}

// The functions the parameters reach, directly or through others.
void Former::functions() {
  while (!work_.empty()) {
    Function* f = work_.back();
    work_.pop_back();
    const Item item{nullptr, f};
    const bool ok = parse(f->def, item);
    if (!use(f->line, item) || !ok)
      bad_.insert(f);
  }
  for (std::size_t i = 0; i < db_.functions.size(); ++i)
    if (reached_[i] && !listingown(db_.functions[i].name))
      out_.functions.push_back(&db_.functions[i]);
}

bool Former::badname(const std::string* n) const {
  auto it = byname_.find(n);
  return it == byname_.end() ? !listingown(*n) : bad_.count(it->second) > 0;
}

// A range that was read keeps the names it references.
bool Former::reachesbad(const Ranged& def) const {
  return std::any_of(def.ranges.begin(), def.ranges.end(), [&](const Range& r) {
    const auto used = r.names();
    return r.written && std::any_of(used.begin(), used.end(), [&](const std::string* n) { return badname(n); });
  });
}

// A function that reaches one that cannot be written cannot be either, and
// nor can a parameter that reaches it.
void Former::propagate() {
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t i = 0; i < db_.functions.size(); ++i)
      if (reached_[i] && !bad_.count(&db_.functions[i]) && reachesbad(db_.functions[i].def)) {
        bad_.insert(&db_.functions[i]);
        changed = true;
      }
  }
  if (!bad_.empty() || !undefined_.empty())
    for (const KeptPhase& k : sys_.phases)
      for (Parameter* p : k.parameters)
        if (reachesbad(p->def))
          out_.leftparameters.insert(p);
  out_.leftfunctions = bad_;
  // Reports in the order of the database's lines.
  std::stable_sort(out_.errors.begin(), out_.errors.end(),
                   [](const Report& x, const Report& y) { return x.line < y.line; });
}

// With parameters left out, the functions listed are those that the
// parameters kept (and the database's own R and RTLNP) reach, directly or
// through others; one left out stays among them, to be named.
void Former::keptonly() {
  if (out_.leftparameters.empty())
    return;
  const std::vector<char> kept =
      keptreach(db_, sys_, out_, [&](const Parameter* p) { return !out_.leftparameters.count(p); });
  std::erase_if(out_.functions, [&](const Function* f) {
    return !kept[static_cast<std::size_t>(f - db_.functions.data())] && !bad_.count(f);
  });
}

// The database's function `f` where it is not the usual one; null when it
// is, or is not defined.
const Function* Former::usualas(const Function* f, std::string_view usual) {
  if (!f)
    return nullptr;
  if (bad_.count(f))
    return f; // reported already; left out with --keep-going
  const bool same = std::all_of(f->def.ranges.begin(), f->def.ranges.end(),
                                [&](const Range& r) { return r.written && r.expr() == usual; });
  if (same)
    return nullptr;
  std::string shown;
  for (const Range& r : f->def.ranges)
    shown += (shown.empty() ? "" : "; ") + std::string(r.written ? r.expr() : std::string_view("?"));
  out_.notes.push_back({f->line, "function " + f->name + " is the database's own (" + quote(shown) +
                                     "), not the usual " + std::string(usual) + "; the listing carries it"});
  return f;
}

void Former::usual() {
  out_.ownr = usualas(defined("R"), "+8.31451");
  out_.ownrtlnp = usualas(defined("RTLNP"), "+R*T*LN(1E-05*P)");
}

void Former::renamed() {
  for (const Function* f : out_.functions)
    if (sys_.renames.count(f->name))
      out_.notes.push_back({f->line, "function " + f->name + " is listed as " + sys_.name(f->name) +
                                         ", since a name of one or two characters beginning with " +
                                         f->name.substr(0, 1) + " reads as a variable or an exponent"});
}

} // namespace

Forms forms(Database& db, const System& sys) {
  Forms out;
  // A listing does not link an ordered phase to its disordered part.
  for (const KeptPhase& k : sys.phases)
    if (const Phase& p = *k.phase; !p.dispart.empty())
      out.notes.push_back({p.line, "phase " + quote(p.name) + " and its disordered part " + quote(p.dispart) +
                                       " are listed as two phases; the link between them is not shown"});
  Former f(db, sys, out);
  f.parameters();
  f.own();
  f.functions();
  f.propagate();
  f.usual();
  f.keptonly();
  f.renamed();
  return out;
}

} // namespace vellum::tdb
