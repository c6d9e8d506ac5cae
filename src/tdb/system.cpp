#include "tdb/system.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_map>

#include "driver/base/text.hpp"

namespace vellum::tdb {

namespace {

bool special(const std::string& s) {
  return s == "VA" || s == "/-";
}

// What a constituent is to the chosen system.
enum class Verdict : char {
  In,        // kept (or the wildcard "*")
  Outside,   // a species of elements outside the system
  Foreign,   // a species of an element that the database does not define
  Dropped,   // a quadruplet, left out with what needs it
  Undefined, // no element or species of the database
};

// A phase left out for a fault of the database, and how many of its
// parameters go with it.
struct LeftPhase {
  int line = 0;
  std::string why;
  std::size_t parameters = 0;
};

std::string plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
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

  const auto verdict = [&](std::string_view c) {
    if (c == "*" || kept.count(c))
      return Verdict::In;
    if (const Species* sp = db.findspecies(c)) {
      if (sp->quadruplet)
        return Verdict::Dropped;
      for (const auto& [el, amount] : sp->formula)
        if (!db.element(el) && el != "VA")
          return Verdict::Foreign;
      return Verdict::Outside;
    }
    return db.element(c) ? Verdict::Outside : Verdict::Undefined;
  };
  // Why a constituent of that verdict leaves out what needs it.
  const auto fault = [](Verdict v, std::string_view c) {
    return v == Verdict::Foreign   ? "the species " + quote(c) + " holds an element that the database does not define"
           : v == Verdict::Dropped ? "it needs the quadruplet " + quote(c)
                                   : quote(c) + " is no element or species of the database";
  };

  // Phases every sublattice of which keeps a constituent.
  // Kept phases by their name as the database's names keep it (a
  // parameter's phase is kept there too); phases left out for a fault of
  // the database likewise.
  std::unordered_map<const std::string*, std::size_t> phaseindex;
  std::unordered_map<const std::string*, LeftPhase> leftphases;
  std::vector<const std::string*> leftorder;
  const auto leave = [&](const Phase& p, std::string why) {
    const std::string* name = db.names.intern(p.name);
    leftphases.emplace(name, LeftPhase{p.line, std::move(why), 0});
    leftorder.push_back(name);
  };
  for (const Phase& p : db.phases) {
    if (!p.hasconstituents) {
      leave(p, "has no CONSTITUENT command");
      continue;
    }
    if (p.quasichemical) {
      leave(p, "is of the quasichemical model (type Q), which a listing does not hold");
      continue;
    }
    KeptPhase k;
    k.phase = &p;
    bool all = true;
    // A sublattice whose constituents are all quadruplets or undefined.
    std::size_t faulty = 0;
    for (std::size_t i = 0; i < p.constituents.size(); ++i) {
      std::vector<const std::string*> keep;
      bool outside = false;
      for (const std::string& c : p.constituents[i]) {
        const Verdict v = verdict(c);
        if (v == Verdict::In)
          keep.push_back(&c);
        outside = outside || v == Verdict::Outside;
        if (v == Verdict::Undefined || v == Verdict::Foreign)
          sys.notes.push_back({p.line, "phase " + quote(p.name) + ": constituent left out: " + fault(v, c)});
      }
      if (keep.empty() && !outside && faulty == 0)
        faulty = i + 1;
      all = all && !keep.empty();
      k.constituents.push_back(std::move(keep));
    }
    if (faulty) {
      leave(p, "has no constituent in sublattice " + std::to_string(faulty) +
                   " that the database defines (quadruplets aside)");
      continue;
    }
    if (!all)
      continue;
    phaseindex.emplace(db.names.intern(p.name), sys.phases.size());
    sys.phases.push_back(std::move(k));
    if (!p.dispart.empty())
      sys.notes.push_back({p.line, "phase " + quote(p.name) + " and its disordered part " + quote(p.dispart) +
                                       " are listed as two phases; the link between them is not shown"});
  }

  // Parameters of kept phases whose constituents are all kept: each
  // phase's are counted first, so that its list is made at its size. One
  // left out for a fault of the database is said.
  std::size_t mobility = 0;
  constexpr std::uint32_t kOut = UINT32_MAX;
  std::vector<std::uint32_t> where(db.parameters.size(), kOut);
  std::vector<char> interactions(db.parameters.size());
  std::vector<std::size_t> count(sys.phases.size());
  // Many parameters share a constituent array (kept once): each is
  // decided once, by its worst constituent (the first such).
  struct ArrayVerdict {
    Verdict verdict = Verdict::In;
    std::uint32_t sublattices = 1;
  };
  std::unordered_map<const std::string*, ArrayVerdict> arrays;
  const auto judge = [&](const std::string* text) -> const ArrayVerdict& {
    auto [it, fresh] = arrays.try_emplace(text);
    if (fresh) {
      const std::string_view array = *text;
      ArrayVerdict& a = it->second;
      for (std::size_t at = 0; at <= array.size();) {
        const std::size_t b = std::min(array.find_first_of(",:", at), array.size());
        const std::string_view c = array.substr(at, b - at);
        a.verdict = std::max(a.verdict, verdict(c));
        a.sublattices += b < array.size() && array[b] == ':';
        at = b + 1;
      }
    }
    return it->second;
  };
  const auto leftout = [&](const Parameter& par, const std::string& why) {
    sys.notes.push_back({par.line, "parameter " + describe(par) + ": " + why + "; left out"});
  };
  // A phase's parameters mostly follow each other: its place is looked
  // up once for them.
  const std::string* lastphase = nullptr;
  const std::string* lastname = nullptr;
  std::uint32_t lastat = kOut;
  for (std::size_t i = 0; i < db.parameters.size(); ++i) {
    const Parameter& par = db.parameters[i];
    if (par.phase != lastphase) {
      // A mobility's phase is kept with its diffusing species.
      lastname =
          par.mobility ? db.names.intern(std::string_view(*par.phase).substr(0, par.phase->find('&'))) : par.phase;
      auto it = phaseindex.find(lastname);
      lastphase = par.phase;
      lastat = it == phaseindex.end() ? kOut : static_cast<std::uint32_t>(it->second);
    }
    if (lastat == kOut) {
      auto left = leftphases.find(lastname);
      if (left == leftphases.end() && !db.phase(*lastname)) {
        // Its parameters are told once, at the first.
        left = leftphases.emplace(lastname, LeftPhase{par.line, "is defined by no PHASE", 0}).first;
        leftorder.push_back(lastname);
      }
      if (left != leftphases.end())
        ++left->second.parameters;
      continue;
    }
    const ArrayVerdict& array = judge(par.text);
    if (array.verdict == Verdict::Outside)
      continue;
    if (array.verdict != Verdict::In) {
      // The first constituent of the worst kind, named.
      const std::string_view text = *par.text;
      std::string_view worst;
      for (std::size_t at = 0; worst.empty() && at <= text.size();) {
        const std::size_t b = std::min(text.find_first_of(",:", at), text.size());
        if (verdict(text.substr(at, b - at)) == array.verdict)
          worst = text.substr(at, b - at);
        at = b + 1;
      }
      leftout(par, fault(array.verdict, worst));
      continue;
    }
    if (par.mobility) {
      ++mobility;
      continue;
    }
    if (const Phase& ph = *sys.phases[lastat].phase; array.sublattices > ph.sites.size()) {
      leftout(par, "its array has " + plural(array.sublattices, "sublattice", "sublattices") + ", its phase " +
                       quote(ph.name) + " " + std::to_string(ph.sites.size()));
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
        {0, plural(mobility, "mobility parameter", "mobility parameters") + " (PHASE&SPECIES) left out"});
  for (const std::string* name : leftorder) {
    const LeftPhase& left = leftphases.at(name);
    sys.notes.push_back(
        {left.line,
         "phase " + quote(*name) + " " + left.why + "; left out" +
             (left.parameters ? ", with its " + plural(left.parameters, "parameter", "parameters") : std::string())});
  }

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
        if (read->malformed()) {
          if (!sys.syntax)
            sys.syntax = Report{r.line, what() + ": a malformed expression: " + why};
          ok = false;
          continue;
        }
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
  // The database's own R and RTLNP stand in the listing as its first two
  // items, whatever reaches them.
  for (const Function* own : {db.ownr, db.ownrtlnp}) {
    if (!own)
      continue;
    Function* f = byname.at(db.names.intern(own->name));
    names.clear();
    const auto what = [f] { return "function " + f->name; };
    if (!parse(f->def, names, what) || !use(names, f->line, what))
      bad.insert(f);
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
  for (std::size_t i = 0; i < db.functions.size(); ++i)
    if (reached[i] && !listingown(db.functions[i].name))
      sys.functions.push_back(&db.functions[i]);
  // Where the database's R or RTLNP is not the usual one, the listing
  // carries the database's.
  const auto own = [&](const Function* f, std::string_view usual) -> const Function* {
    if (!f)
      return nullptr;
    if (bad.count(f))
      return f; // reported already; left out with --keep-going
    const bool same = std::all_of(f->def.ranges.begin(), f->def.ranges.end(),
                                  [&](const Range& r) { return r.written && r.expr() == usual; });
    if (same)
      return nullptr;
    std::string shown;
    for (const Range& r : f->def.ranges)
      shown += (shown.empty() ? "" : "; ") + std::string(r.written ? r.expr() : std::string_view("?"));
    sys.notes.push_back({f->line, "function " + f->name + " is the database's own (" + quote(shown) +
                                      "), not the usual " + std::string(usual) + "; the listing carries it"});
    return f;
  };
  sys.ownr = own(db.ownr, "+8.31451");
  sys.ownrtlnp = own(db.ownrtlnp, "+R*T*LN(1E-05*P)");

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
