#include "tdb/system.hpp"

#include <algorithm>
#include <cstdint>
#include <set>
#include <unordered_map>

#include "base/text.hpp"

namespace vellum::tdb {

namespace {

// What a constituent is to the chosen system: its standing.
enum class Standing : char {
  In,        // kept (or the wildcard "*")
  Outside,   // a species of elements outside the system
  Foreign,   // a species of an element that the database does not define
  Dropped,   // a quadruplet, left out with what needs it
  Undefined, // no element or species of the database
};

// Why a constituent of that standing leaves out what needs it.
std::string fault(Standing v, std::string_view c) {
  return v == Standing::Foreign   ? "the species " + quote(c) + " holds an element that the database does not define"
         : v == Standing::Dropped ? "it needs the quadruplet " + quote(c)
                                  : quote(c) + " is no element or species of the database";
}

std::string plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Each constituent of an array, as a view of it.
template <class Each> void constituents(std::string_view array, Each&& each) {
  for (std::size_t at = 0; at <= array.size();) {
    const std::size_t b = std::min(array.find_first_of(",:", at), array.size());
    each(array.substr(at, b - at), b < array.size() && array[b] == ':');
    at = b + 1;
  }
}

// A phase left out for a fault of the database, and how many of its
// parameters go with it.
struct LeftPhase {
  int line = 0;
  std::string why;
  std::size_t parameters = 0;
};

// A parameter's array, judged once for all that share it (arrays are kept
// once): by its worst constituent, and how many sublattices it spans.
struct ArrayStanding {
  Standing standing = Standing::In;
  std::uint32_t sublattices = 1;
  // The kept phase it was last held against, and why that phase does not
  // have it (a constituent not listed in its sublattice; empty when none).
  std::uint32_t heldagainst = UINT32_MAX;
  std::string unlisted;
};

// Why an array names a constituent that its phase does not list in that
// sublattice (the wildcard "*" stands for any); empty when it names none.
std::string unlisted(const Phase& ph, std::string_view array) {
  // The ionic liquid's neutral species stand alone, in an array of one
  // sublattice: they are constituents of its second.
  const bool neutral = ph.ionic && ph.constituents.size() == 2 && array.find(':') == std::string_view::npos;
  std::size_t sub = neutral ? 1 : 0;
  std::string why;
  constituents(array, [&](std::string_view c, bool colon) {
    if (why.empty() && c != "*" && sub < ph.constituents.size()) {
      const auto& listed = ph.constituents[sub];
      if (std::find(listed.begin(), listed.end(), c) == listed.end())
        why = "its phase " + quote(ph.name) + " has no constituent " + quote(c) +
              (ph.constituents.size() > 1 ? " in sublattice " + std::to_string(sub + 1) : std::string());
    }
    sub += colon;
  });
  return why;
}

class Selection {
public:
  Selection(Database& db, System& sys, const std::vector<std::string>& phases)
      : db_(db), sys_(sys), named_(phases.begin(), phases.end()) {}

  // The elements of `symbols`; false, with `unknown` set, for one the
  // database lacks.
  bool elements(const std::vector<std::string>& symbols, std::string& unknown);
  void renames();
  void species();
  void phases();
  void parameters();

private:
  Standing standing(std::string_view c) const;
  ArrayStanding& judge(const std::string* text);
  void leave(const std::string* name, int line, std::string why);
  void leftout(const Parameter& par, const std::string& why);
  // Where a parameter goes: the index of its kept phase, or none (it is
  // then counted or said as it must be).
  std::uint32_t place(const Parameter& par);
  void lengths();

  static constexpr std::uint32_t kOut = UINT32_MAX;
  Database& db_;
  System& sys_;
  // The phases asked for by name; none: all but the rejected. Those the
  // database rejects that are left out, named, and their parameters.
  std::set<std::string, std::less<>> named_;
  std::set<std::string, std::less<>> refused_;
  std::string refusednames_;
  std::size_t refusedparameters_ = 0;
  std::set<std::string> els_;
  std::set<std::string, std::less<>> kept_; // species names, elements and VA included
  // Kept phases, and phases left out for a fault of the database, by their
  // name as the database's names keep it (a parameter's phase is kept
  // there too).
  std::unordered_map<const std::string*, std::size_t> phaseindex_;
  std::unordered_map<const std::string*, LeftPhase> leftphases_;
  std::vector<const std::string*> leftorder_;
  std::unordered_map<const std::string*, ArrayStanding> arrays_;
  // A phase's parameters mostly follow each other: its place is looked up
  // once for them.
  const std::string* lastphase_ = nullptr;
  const std::string* lastname_ = nullptr;
  std::uint32_t lastat_ = kOut;
};

bool Selection::elements(const std::vector<std::string>& symbols, std::string& unknown) {
  if (symbols.empty()) {
    for (const Element& e : db_.elements)
      if (!special(e.symbol))
        els_.insert(e.symbol);
  } else {
    for (const std::string& s : symbols) {
      if (special(s))
        continue;
      if (!db_.element(s)) {
        unknown = s;
        return false;
      }
      els_.insert(s);
    }
  }
  for (const std::string& s : els_)
    sys_.elements.push_back(db_.element(s));
  for (const Element* e : sys_.elements)
    if (e->refphase.size() > kNameWidth)
      sys_.notes.push_back({e->line, "the reference phase " + e->refphase + " of " + e->symbol +
                                         " is longer than the 24 columns the element table gives it"});
  return true;
}

// A function whose name the expression translation would read as T, P or
// an exponent field gets a name of its own.
void Selection::renames() {
  std::set<std::string> taken;
  for (const Function& f : db_.functions)
    taken.insert(f.name);
  for (const Function& f : db_.functions) {
    const std::string& n = f.name;
    if (n.size() <= 2 && (n[0] == 'T' || n[0] == 'P' || n[0] == 'E') && !sys_.renames.count(n)) {
      std::string fresh = "F" + n;
      for (int i = 1; taken.count(fresh); ++i)
        fresh = "F" + n + std::to_string(i);
      taken.insert(fresh);
      sys_.renames[n] = fresh;
    }
  }
}

// Species whose elements are all in the system; elements and VA are
// species of their own.
void Selection::species() {
  for (const std::string& s : els_)
    kept_.insert(s);
  kept_.insert(std::string(kVacancy));
  for (const Species& sp : db_.species) {
    bool in = !sp.formula.empty();
    for (const auto& [el, amount] : sp.formula)
      in = in && (els_.count(el) || el == kVacancy);
    if (in)
      kept_.insert(sp.name);
  }
  sys_.species.assign(kept_.begin(), kept_.end());
}

Standing Selection::standing(std::string_view c) const {
  if (c == "*" || kept_.count(c))
    return Standing::In;
  if (const Species* sp = db_.findspecies(c)) {
    if (sp->quadruplet)
      return Standing::Dropped;
    for (const auto& [el, amount] : sp->formula)
      if (!db_.element(el) && el != kVacancy)
        return Standing::Foreign;
    return Standing::Outside;
  }
  return db_.element(c) ? Standing::Outside : Standing::Undefined;
}

void Selection::leave(const std::string* name, int line, std::string why) {
  if (leftphases_.emplace(name, LeftPhase{line, std::move(why), 0}).second)
    leftorder_.push_back(name);
}

// Phases every sublattice of which keeps a constituent.
void Selection::phases() {
  const std::set<std::string, std::less<>> rejected(db_.rejected.begin(), db_.rejected.end());
  for (const Phase& p : db_.phases) {
    // A phase not asked for is no part of the system; one the database
    // rejects is left out unless asked for by name.
    if (!named_.empty() && !named_.count(p.name))
      continue;
    if (named_.empty() && rejected.count(p.name)) {
      if (refused_.insert(p.name).second)
        refusednames_ += (refusednames_.empty() ? "" : ", ") + quote(p.name);
      continue;
    }
    const std::string* name = db_.names.intern(p.name);
    if (!p.hasconstituents) {
      leave(name, p.line, "has no CONSTITUENT command");
      continue;
    }
    if (p.quasichemical) {
      leave(name, p.line, "is of the quasichemical model (type Q), which a listing does not hold");
      continue;
    }
    KeptPhase k;
    k.phase = &p;
    bool all = true;
    // The first sublattice whose constituents are all quadruplets or
    // undefined.
    std::size_t faulty = 0;
    for (std::size_t i = 0; i < p.constituents.size(); ++i) {
      std::vector<const std::string*> keep;
      bool outside = false;
      for (const std::string& c : p.constituents[i]) {
        const Standing v = standing(c);
        if (v == Standing::In)
          keep.push_back(&c);
        outside = outside || v == Standing::Outside;
        if (v == Standing::Undefined || v == Standing::Foreign)
          sys_.notes.push_back({p.line, "phase " + quote(p.name) + ": constituent left out: " + fault(v, c)});
      }
      if (keep.empty() && !outside && faulty == 0)
        faulty = i + 1;
      all = all && !keep.empty();
      k.constituents.push_back(std::move(keep));
    }
    if (faulty) {
      leave(name, p.line,
            "has no constituent in sublattice " + std::to_string(faulty) +
                " that the database defines (quadruplets aside)");
      continue;
    }
    if (!all)
      continue;
    phaseindex_.emplace(name, sys_.phases.size());
    sys_.phases.push_back(std::move(k));
  }
}

ArrayStanding& Selection::judge(const std::string* text) {
  auto [it, fresh] = arrays_.try_emplace(text);
  if (fresh) {
    ArrayStanding& a = it->second;
    constituents(*text, [&](std::string_view c, bool colon) {
      a.standing = std::max(a.standing, standing(c));
      a.sublattices += colon;
    });
  }
  return it->second;
}

void Selection::leftout(const Parameter& par, const std::string& why) {
  sys_.notes.push_back({par.line, "parameter " + describe(par) + ": " + why + "; left out"});
}

std::uint32_t Selection::place(const Parameter& par) {
  if (par.phase != lastphase_) {
    // A mobility's phase is kept with its diffusing species.
    lastname_ =
        par.mobility ? db_.names.intern(std::string_view(*par.phase).substr(0, par.phase->find('&'))) : par.phase;
    auto it = phaseindex_.find(lastname_);
    lastphase_ = par.phase;
    lastat_ = it == phaseindex_.end() ? kOut : static_cast<std::uint32_t>(it->second);
  }
  if (lastat_ == kOut) {
    // A phase no PHASE defines is told once, with the count of its
    // parameters, at the first of them.
    if (!leftphases_.count(lastname_) && !db_.phase(*lastname_))
      leave(lastname_, par.line, "is defined by no PHASE");
    if (auto left = leftphases_.find(lastname_); left != leftphases_.end())
      ++left->second.parameters;
    else if (refused_.count(*lastname_))
      ++refusedparameters_;
    return kOut;
  }
  ArrayStanding& array = judge(par.array);
  if (array.standing == Standing::Outside)
    return kOut;
  if (array.standing != Standing::In) {
    // The first constituent of the worst kind, named.
    std::string_view worst;
    constituents(*par.array, [&](std::string_view c, bool) {
      if (worst.empty() && standing(c) == array.standing)
        worst = c;
    });
    leftout(par, fault(array.standing, worst));
    return kOut;
  }
  if (const Phase& ph = *sys_.phases[lastat_].phase; !par.mobility && array.sublattices > ph.sites.size()) {
    leftout(par, "its array has " + plural(array.sublattices, "sublattice", "sublattices") + ", its phase " +
                     quote(ph.name) + " " + std::to_string(ph.sites.size()));
    return kOut;
  }
  if (!par.mobility) {
    // An array is mostly met in one phase only.
    if (array.heldagainst != lastat_) {
      array.heldagainst = lastat_;
      array.unlisted = unlisted(*sys_.phases[lastat_].phase, *par.array);
    }
    if (!array.unlisted.empty()) {
      leftout(par, array.unlisted);
      return kOut;
    }
  }
  return lastat_;
}

// Parameters of kept phases whose constituents are all kept: each phase's
// are counted first, so that its list is made at its size.
void Selection::parameters() {
  std::size_t mobility = 0;
  std::vector<std::uint32_t> where(db_.parameters.size(), kOut);
  std::vector<char> interactions(db_.parameters.size());
  std::vector<std::size_t> count(sys_.phases.size());
  for (std::size_t i = 0; i < db_.parameters.size(); ++i) {
    const Parameter& par = db_.parameters[i];
    const std::uint32_t at = place(par);
    if (at == kOut)
      continue;
    if (par.mobility) {
      ++mobility;
      continue;
    }
    where[i] = at;
    interactions[i] = par.interaction();
    ++count[at];
  }
  for (std::size_t k = 0; k < sys_.phases.size(); ++k)
    sys_.phases[k].parameters.reserve(count[k]);
  // End members first, then interactions, each in database order.
  for (const bool interaction : {false, true})
    for (std::size_t i = 0; i < db_.parameters.size(); ++i)
      if (where[i] != kOut && (interactions[i] != 0) == interaction)
        sys_.phases[where[i]].parameters.push_back(&db_.parameters[i]);
  if (mobility)
    sys_.notes.push_back(
        {0, plural(mobility, "mobility parameter", "mobility parameters") + " (PHASE&SPECIES) left out"});
  if (!refused_.empty())
    sys_.notes.push_back({db_.rejectline, "left out, as the database's DEFAULT_COMMAND REJECT_PHASE says: " +
                                              refusednames_ + " (" + plural(refused_.size(), "phase", "phases") + ", " +
                                              plural(refusedparameters_, "parameter", "parameters") + ")"});
  for (const std::string* name : leftorder_) {
    const LeftPhase& left = leftphases_.at(name);
    sys_.leftout.emplace(*name, left.why);
    sys_.notes.push_back(
        {left.line,
         "phase " + quote(*name) + " " + left.why + "; left out" +
             (left.parameters ? ", with its " + plural(left.parameters, "parameter", "parameters") : std::string())});
  }
  lengths();
}

// Names that a listing's fixed fields cut.
void Selection::lengths() {
  for (const KeptPhase& k : sys_.phases)
    if (k.phase->name.size() > kNameWidth)
      sys_.notes.push_back({k.phase->line, "the name of phase " + k.phase->name +
                                               " is longer than the 24 columns a listing gives it; it is looked up "
                                               "in phnames.lis by its first 24"});
}

} // namespace

System choose(Database& db, const std::vector<std::string>& symbols, std::string& unknown,
              const std::vector<std::string>& phases) {
  System sys;
  unknown.clear();
  Selection s(db, sys, phases);
  if (!s.elements(symbols, unknown))
    return sys;
  s.renames();
  s.species();
  s.phases();
  s.parameters();
  return sys;
}

} // namespace vellum::tdb
