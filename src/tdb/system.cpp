#include "tdb/system.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_map>

namespace vellum::tdb {

namespace {

bool special(const std::string& s) {
  return s == "VA" || s == "/-";
}

} // namespace

System choose(Database& db, const std::vector<std::string>& symbols, std::string& unknown) {
  System sys;
  unknown.clear();
  std::set<std::string> els;
  if (symbols.empty()) {
    for (const Element& e : db.elements)
      if (!special(e.symbol))
        els.insert(e.symbol);
  } else {
    for (const std::string& s : symbols) {
      if (special(s))
        continue;
      if (!db.element(s)) {
        unknown = s;
        return sys;
      }
      els.insert(s);
    }
  }
  for (const std::string& s : els)
    sys.elements.push_back(db.element(s));

  // A function whose name the expression translation would read as T, P
  // or an exponent field gets a name of its own.
  std::set<std::string> taken;
  for (const Function& f : db.functions)
    taken.insert(f.name);
  for (const Function& f : db.functions) {
    const std::string& n = f.name;
    if (n.size() <= 2 && (n[0] == 'T' || n[0] == 'P' || n[0] == 'E') && !sys.renames.count(n)) {
      std::string fresh = "F" + n;
      for (int i = 1; taken.count(fresh); ++i)
        fresh = "F" + n + std::to_string(i);
      taken.insert(fresh);
      sys.renames[n] = fresh;
    }
  }
  const std::function<const std::string&(const std::string&)> rename = [&](const std::string& n) -> const std::string& {
    return sys.name(n);
  };
  // Names pass through it only when some function is renamed.
  const Rename* renaming = sys.renames.empty() ? nullptr : &rename;

  // Species whose elements are all in the system; elements and VA are
  // species of their own.
  std::set<std::string, std::less<>> kept;
  for (const std::string& s : els)
    kept.insert(s);
  kept.insert("VA");
  for (const Species& sp : db.species) {
    bool in = !sp.formula.empty();
    for (const auto& [el, amount] : sp.formula)
      in = in && (els.count(el) || el == "VA");
    if (in)
      kept.insert(sp.name);
  }
  sys.species.assign(kept.begin(), kept.end());

  // Phases every sublattice of which keeps a constituent.
  // Kept phases by their name as the database's names keep it (a
  // parameter's phase is kept there too).
  std::unordered_map<const std::string*, std::size_t> phaseindex;
  for (const Phase& p : db.phases) {
    if (!p.hasconstituents) {
      sys.notes.push_back({p.line, "phase " + p.name + " has no CONSTITUENT command; left out"});
      continue;
    }
    KeptPhase k;
    k.phase = &p;
    bool all = true;
    for (const auto& sub : p.constituents) {
      std::vector<const std::string*> keep;
      for (const std::string& c : sub)
        if (kept.count(c))
          keep.push_back(&c);
      all = all && !keep.empty();
      k.constituents.push_back(std::move(keep));
    }
    if (!all)
      continue;
    phaseindex.emplace(db.names.intern(p.name), sys.phases.size());
    sys.phases.push_back(std::move(k));
    if (!p.dispart.empty())
      sys.notes.push_back({p.line, "phase " + p.name + " and its disordered part " + p.dispart +
                                       " are listed as two phases; the link between them is not shown"});
  }

  // Parameters of kept phases whose constituents are all kept: each
  // phase's are counted first, so that its list is made at its size.
  int mobility = 0;
  constexpr std::uint32_t kOut = UINT32_MAX;
  std::vector<std::uint32_t> where(db.parameters.size(), kOut);
  std::vector<char> interactions(db.parameters.size());
  std::vector<std::size_t> count(sys.phases.size());
  // Many parameters share a constituent array (kept once): each is
  // decided once.
  std::unordered_map<const std::string*, bool> arrays;
  const auto allkept = [&](const std::string* text) {
    auto [it, fresh] = arrays.try_emplace(text, true);
    if (fresh) {
      const std::string_view array = *text;
      for (std::size_t a = 0; it->second && a <= array.size();) {
        const std::size_t b = std::min(array.find_first_of(",:", a), array.size());
        const std::string_view c = array.substr(a, b - a);
        it->second = c == "*" || kept.count(c);
        a = b + 1;
      }
    }
    return it->second;
  };
  // A phase's parameters mostly follow each other: its place is looked
  // up once for them.
  const std::string* lastphase = nullptr;
  std::uint32_t lastat = kOut;
  for (std::size_t i = 0; i < db.parameters.size(); ++i) {
    const Parameter& par = db.parameters[i];
    if (par.phase != lastphase) {
      auto it = phaseindex.find(par.phase);
      lastphase = par.phase;
      lastat = it == phaseindex.end() ? kOut : static_cast<std::uint32_t>(it->second);
    }
    if (lastat == kOut || !allkept(par.text))
      continue;
    if (par.mobility) {
      ++mobility;
      continue;
    }
    where[i] = lastat;
    interactions[i] = par.interaction();
    ++count[lastat];
  }
  for (std::size_t k = 0; k < sys.phases.size(); ++k)
    sys.phases[k].parameters.reserve(count[k]);
  // End members first, then interactions, each in database order.
  for (const bool interaction : {false, true})
    for (std::size_t i = 0; i < db.parameters.size(); ++i)
      if (where[i] != kOut && (interactions[i] != 0) == interaction)
        sys.phases[where[i]].parameters.push_back(&db.parameters[i]);
  if (mobility)
    sys.notes.push_back(
        {0, std::to_string(mobility) + (mobility == 1 ? " mobility parameter (PHASE&SPECIES) left out"
                                                      : " mobility parameters (PHASE&SPECIES) left out")});

  // What every item can be written as, and the functions it reaches.
  bool lognoted = false;
  // R and RTLNP are the listing's own first two items.
  const auto listingown = [](const std::string& n) { return n == "R" || n == "RTLNP"; };
  // Functions by their name as the database's names keep it: each name a
  // range references is kept there once, so names compare as pointers.
  std::unordered_map<const std::string*, Function*> byname;
  for (Function& f : db.functions)
    byname.emplace(db.names.intern(f.name), &f);
  std::set<const Function*> bad;
  // Each range is read once: its listing form replaces its text.
  // `what` names the item in a report; it is made only for one.
  // The commonest expressions are written in one pass; the others are read
  // into terms first.
  Quick quick;
  std::string scratch;
  std::vector<const std::string*> refs;
  const auto addname = [](std::vector<const std::string*>& names, const std::string* n) {
    if (std::find(names.begin(), names.end(), n) == names.end())
      names.push_back(n);
  };
  auto parse = [&](Ranged& def, std::vector<const std::string*>& names, const auto& what) {
    bool ok = true;
    for (Range& r : def.ranges) {
      if (r.written) {
        for (const std::string* n : r.names())
          addname(names, n);
        continue;
      }
      Printed p;
      std::optional<Expression> read;
      if (!quickform(r.expr(), renaming, quick, scratch)) {
        read = Expression::parse(r.expr());
        if (read->ok())
          p = read->print(renaming);
        const std::string& why = read->ok() ? p.error : read->error();
        if (!why.empty()) {
          sys.errors.push_back({r.line, what() + " cannot be written in a listing: " + why});
          ok = false;
          continue;
        }
      }
      const std::string& text = read ? p.text : quick.text;
      const std::vector<std::string>& used = read ? read->names() : quick.names;
      const bool usedlog = read ? read->usedlog() : quick.log;
      if (text.size() > UINT32_MAX) {
        sys.errors.push_back({r.line, what() + " cannot be written in a listing: an expression too long"});
        ok = false;
        continue;
      }
      // The listing form takes the place of the text it was read from when
      // it fits there, as it mostly does (blanks and "#" are dropped).
      if (text.size() > r.size)
        r.text = db.arena.text(text).data();
      else if (!text.empty())
        std::memcpy(r.text, text.data(), text.size());
      r.size = static_cast<std::uint32_t>(text.size());
      refs.clear();
      for (const std::string& n : used)
        refs.push_back(db.names.intern(n));
      r.nameat = db.arena.copy(std::span<const std::string* const>(refs)).data();
      r.nnames = static_cast<std::uint32_t>(refs.size());
      r.written = true;
      if (usedlog && !lognoted) {
        sys.notes.push_back({r.line, "LOG read as the natural logarithm"});
        lognoted = true;
      }
      for (const std::string* n : refs)
        addname(names, n);
    }
    return ok;
  };
  // The functions the parameters reach, directly or through others; an
  // undefined name is an error at its first use.
  std::set<std::string> undefined;
  // Which functions the parameters reach, by their place in the database.
  std::vector<char> reached(db.functions.size());
  std::vector<Function*> work;
  auto use = [&](const std::vector<const std::string*>& names, int line, const auto& what) {
    bool ok = true;
    for (const std::string* n : names) {
      if (listingown(*n))
        continue;
      auto it = byname.find(n);
      if (it == byname.end()) {
        if (undefined.insert(*n).second)
          sys.errors.push_back({line, what() + " uses the function " + *n + ", which the database does not define"});
        ok = false;
      } else if (char& once = reached[static_cast<std::size_t>(it->second - db.functions.data())]; !once) {
        once = true;
        work.push_back(it->second);
      }
    }
    return ok;
  };
  std::vector<const std::string*> names;
  for (KeptPhase& k : sys.phases) {
    for (Parameter* p : k.parameters) {
      names.clear();
      const auto what = [p] { return "parameter " + describe(*p); };
      const bool own = parse(p->def, names, what);
      if (!use(names, p->line, what) || !own)
        sys.leftparameters.insert(p);
    }
  }
  while (!work.empty()) {
    Function* f = work.back();
    work.pop_back();
    names.clear();
    const auto what = [f] { return "function " + f->name; };
    if (!parse(f->def, names, what))
      bad.insert(f);
    if (!use(names, f->line, what))
      bad.insert(f);
  }
  // A function that reaches one that cannot be written cannot be either,
  // and nor can a parameter that reaches it.
  // A range that was read keeps the names it references.
  auto badname = [&](const std::string* n) {
    auto it = byname.find(n);
    return it == byname.end() ? !listingown(*n) : bad.count(it->second) > 0;
  };
  auto reachesbad = [&](const Ranged& def) {
    return std::any_of(def.ranges.begin(), def.ranges.end(), [&](const Range& r) {
      const auto used = r.names();
      return r.written && std::any_of(used.begin(), used.end(), [&](const std::string* n) { return badname(n); });
    });
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t i = 0; i < db.functions.size(); ++i)
      if (reached[i] && !bad.count(&db.functions[i]) && reachesbad(db.functions[i].def)) {
        bad.insert(&db.functions[i]);
        changed = true;
      }
  }
  if (!bad.empty() || !undefined.empty())
    for (KeptPhase& k : sys.phases)
      for (Parameter* p : k.parameters)
        if (reachesbad(p->def))
          sys.leftparameters.insert(p);
  sys.leftfunctions = bad;
  for (std::size_t i = 0; i < db.functions.size(); ++i) {
    const Function& f = db.functions[i];
    if (listingown(f.name))
      sys.notes.push_back({f.line, "function " + f.name + " is the listing's own; the database's is not used"});
    else if (reached[i])
      sys.functions.push_back(&f);
  }

  for (const Function* f : sys.functions)
    if (sys.renames.count(f->name))
      sys.notes.push_back({f->line, "function " + f->name + " is listed as " + sys.name(f->name) +
                                        ", since a name of one or two characters beginning with " +
                                        f->name.substr(0, 1) + " reads as a variable or an exponent"});
  // Reports in the order of the database's lines.
  auto byline = [](const Report& x, const Report& y) { return x.line < y.line; };
  std::stable_sort(sys.errors.begin(), sys.errors.end(), byline);
  for (const KeptPhase& k : sys.phases)
    if (k.phase->name.size() > 24)
      sys.notes.push_back({k.phase->line, "the name of phase " + k.phase->name +
                                              " is longer than the 24 columns a listing gives it; it is looked up "
                                              "in phnames.lis by its first 24"});
  for (const Element* e : sys.elements)
    if (e->refphase.size() > 24)
      sys.notes.push_back({e->line, "the reference phase " + e->refphase + " of " + e->symbol +
                                        " is longer than the 24 columns the element table gives it"});

  return sys;
}

} // namespace vellum::tdb
