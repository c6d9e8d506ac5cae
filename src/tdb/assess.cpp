#include "tdb/assess.hpp"

#include <algorithm>
#include <unordered_map>

#include "expressions/formula.hpp"
#include "expressions/grammar.hpp"

namespace vellum::tdb {

namespace {

bool listingown(std::string_view n) {
  return n == "R" || n == "RTLNP";
}

// The usual gas constant and R*T*ln(P/1E5), as a database writes them.
bool usual(const Function& f) {
  if (f.def.ranges.size() != 1)
    return false;
  std::string t;
  for (char c : f.def.ranges[0].expr())
    if (c != ' ' && c != '#')
      t += c;
  if (!t.empty() && t[0] == '+')
    t.erase(0, 1);
  if (f.name == "R") {
    const auto d = Decimal::parse(t);
    return d && d->str() == "8.31451";
  }
  return t == "R*T*LN(1E-05*P)" || t == "R*T*LN(1.0E-05*P)" || t == "R*T*LN(1E-5*P)";
}

class Reach {
public:
  Reach(Database& db, const System& sys, Forms& out) : db_(db), sys_(sys), out_(out), reached_(db.functions.size()) {}

  void run() {
    for (const KeptPhase& k : sys_.phases)
      for (const Parameter* p : k.parameters)
        if (!read(p->def, p->line, p, nullptr, nullptr))
          out_.leftparameters.insert(p);
    std::vector<const Function*> used;
    while (!work_.empty()) {
      const Function* f = work_.back();
      work_.pop_back();
      used.clear();
      if (!read(f->def, f->line, nullptr, f, &used))
        bad_.insert(f);
      uses_[f] = used;
    }
    // A function that reaches a bad one is bad, and so is a parameter that
    // reaches it (read again: this is rare).
    if (!bad_.empty()) {
      for (bool changed = true; changed;) {
        changed = false;
        for (auto& [f, list] : uses_)
          if (!bad_.count(f) && reachesbad(list)) {
            bad_.insert(f);
            changed = true;
          }
      }
      for (const KeptPhase& k : sys_.phases)
        for (const Parameter* p : k.parameters) {
          used.clear();
          read(p->def, p->line, nullptr, nullptr, &used);
          if (reachesbad(used))
            out_.leftparameters.insert(p);
        }
    }
    out_.leftfunctions = bad_;
    if (!out_.leftparameters.empty())
      keptonly(used);
    for (std::size_t i = 0; i < db_.functions.size(); ++i) {
      const Function& f = db_.functions[i];
      if (reached_[i] && !(listingown(f.name) && usual(f)))
        out_.functions.push_back(&f);
    }
    std::stable_sort(out_.errors.begin(), out_.errors.end(),
                     [](const Report& x, const Report& y) { return x.line < y.line; });
  }

private:
  // With parameters left out, the functions reached are those that the
  // parameters kept reach, directly or through others; one left out stays
  // among them, to be named.
  void keptonly(std::vector<const Function*>& used) {
    std::vector<char> kept(db_.functions.size());
    std::vector<const Function*> work;
    const auto reach = [&](const std::vector<const Function*>& list) {
      for (const Function* g : list)
        if (char& once = kept[static_cast<std::size_t>(g - db_.functions.data())]; !once) {
          once = true;
          work.push_back(g);
        }
    };
    for (const KeptPhase& k : sys_.phases)
      for (const Parameter* p : k.parameters)
        if (!out_.leftparameters.count(p)) {
          used.clear();
          read(p->def, p->line, nullptr, nullptr, &used);
          reach(used);
        }
    while (!work.empty()) {
      const Function* f = work.back();
      work.pop_back();
      reach(uses_[f]);
    }
    for (std::size_t i = 0; i < db_.functions.size(); ++i)
      reached_[i] = reached_[i] && (kept[i] || bad_.count(&db_.functions[i]));
  }
  bool reachesbad(const std::vector<const Function*>& used) const {
    return std::any_of(used.begin(), used.end(), [&](const Function* f) { return bad_.count(f) > 0; });
  }
  // Reads each range of a parameter's or function's definition, set down
  // compacted in the database's arena first, reporting on it (when one is
  // given); false when a range cannot be typeset or it uses a function the
  // database lacks. `used` receives the functions it uses.
  bool read(const Ranged& def, int line, const Parameter* p, const Function* fn, std::vector<const Function*>* used) {
    const bool report = p || fn;
    const auto what = [&] { return p ? "parameter " + describe(*p) : "function " + fn->name; };
    bool ok = true;
    for (Range& r : def.ranges) {
      // Set down compacted once, for this reading and the typesetting.
      r.size = static_cast<std::uint32_t>(expressions::compact(r.text, r.size));
      // Read for the functions it names, in the one grammar the journal
      // typesets.
      expressions::Formula& f = formula_;
      f.read(r.expr(), true);
      if (!f.ok()) {
        if (!report) {
        } else if (f.error() == "an empty expression") {
          out_.errors.push_back({r.line, what() + " cannot be typeset: an empty expression"});
        } else if (!out_.syntax) {
          out_.syntax = Report{r.line, what() + ": a malformed expression: " + f.error()};
        }
        ok = false;
        continue;
      }
      for (std::string_view n : f.names())
        ok &= use(n, line, report, what, used);
      if (report && f.usedlog() && !lognoted_) {
        out_.notes.push_back({r.line, "LOG read as the natural logarithm"});
        lognoted_ = true;
      }
    }
    return ok;
  }
  // A function used: reached, or an error when the database lacks it.
  template <class What>
  bool use(std::string_view n, int line, bool report, const What& what, std::vector<const Function*>* used) {
    key_.assign(n);
    const auto it = db_.functionat.find(key_);
    if (it == db_.functionat.end()) {
      if (listingown(n))
        return true;
      if (report && undefined_.insert(std::string(n)).second)
        out_.errors.push_back(
            {line, what() + " uses the function " + std::string(n) + ", which the database does not define"});
      return false;
    }
    const Function* g = &db_.functions[it->second];
    if (used)
      used->push_back(g);
    if (char& once = reached_[it->second]; !once) {
      once = true;
      work_.push_back(g);
    }
    return true;
  }

  Database& db_;
  const System& sys_;
  Forms& out_;
  bool lognoted_ = false;
  std::vector<char> reached_;
  std::vector<const Function*> work_;
  std::set<const Function*> bad_;
  std::set<std::string> undefined_;
  // The functions each reached function uses.
  std::unordered_map<const Function*, std::vector<const Function*>> uses_;
  // Room kept from range to range.
  expressions::Formula formula_;
  std::string key_;
};

} // namespace

Forms ownforms(Database& db, const System& sys) {
  Forms out;
  Reach r(db, sys, out);
  r.run();
  return out;
}

namespace {

// A definition's ranges into `out`, with their limits' texts.
void rangesof(const Ranged& def, assessment::Item& it, std::vector<assessment::Range>& out, LimitTexts& limit) {
  it.first = static_cast<std::uint32_t>(out.size());
  const Decimal* low = def.low;
  for (const Range& r : def.ranges) {
    out.push_back({limit(low), limit(r.high), r.expr(), r.line});
    low = r.high;
  }
  it.count = static_cast<std::uint32_t>(def.ranges.size());
}

} // namespace

std::string_view LimitTexts::operator()(const Decimal* d) {
  auto it = made_.find(d);
  if (it == made_.end())
    it = made_.emplace(d, a_.keep(d->limit())).first;
  return it->second;
}

bool ChosenPhases::next(assessment::Phase& out) {
  out.clear();
  if (at_ >= c_.sys.phases.size())
    return false;
  const KeptPhase& k = c_.sys.phases[at_++];
  const Phase& ph = *k.phase;
  out.name = ph.name;
  for (const Decimal& s : ph.sites)
    out.sites.push_back(sitetexts_.keep(s.str()));
  for (const auto& list : k.constituents) {
    std::vector<std::string_view> sub;
    for (const std::string* n : list)
      sub.push_back(*n);
    out.constituents.push_back(std::move(sub));
  }
  out.ionic = ph.ionic;
  out.magnetic = ph.magnetic;
  out.aff = ph.aff;
  out.structure = ph.structure;
  out.dispart = ph.dispart;
  const bool left = !c_.forms.leftparameters.empty();
  // A phase's parameters mostly share the one text of its name.
  const std::string* phase = nullptr;
  std::string_view species;
  out.parameters.reserve(k.parameters.size());
  for (const Parameter* p : k.parameters) {
    if (left && c_.forms.leftparameters.count(p))
      continue;
    assessment::Item it;
    it.ident = *p->ident;
    if (p->phase != phase) {
      phase = p->phase;
      const std::size_t amp = phase->find('&');
      species = amp == std::string::npos ? std::string_view() : std::string_view(*phase).substr(amp + 1);
    }
    it.species = species;
    it.array = *p->array;
    it.order = *p->order;
    if (p->ref)
      it.ref = *p->ref;
    it.line = p->line;
    rangesof(p->def, it, out.ranges, limits_);
    out.parameters.push_back(it);
  }
  return true;
}

assessment::Assessment assess(const Chosen& c) {
  assessment::Assessment a;
  const Database& db = c.db;
  LimitTexts limit(a);
  a.tlow = limit(db.tlow);
  a.thigh = limit(db.thigh);
  for (const Element* e : c.sys.elements)
    a.elements.push_back({e->symbol, e->refphase});
  for (const std::string& name : c.sys.species) {
    const Species* s = db.findspecies(name);
    if (!s)
      continue;
    assessment::Species out{s->name, {}, s->charge};
    for (const auto& [el, amount] : s->formula)
      out.formula.emplace_back(el, amount.one() ? std::string_view() : a.keep(amount.str()));
    a.species.push_back(std::move(out));
  }
  for (const Function* f : c.forms.functions) {
    if (c.forms.leftfunctions.count(f))
      continue;
    assessment::Item it;
    it.ident = f->name;
    if (f->ref)
      it.ref = *f->ref;
    it.line = f->line;
    rangesof(f->def, it, a.ranges, limit);
    a.functions.push_back(it);
  }
  for (const auto& [key, text] : db.references)
    a.references.push_back({key, text});
  a.keyed =
      std::any_of(a.functions.begin(), a.functions.end(), [](const assessment::Item& f) { return !f.ref.empty(); });
  const auto& left = c.forms.leftparameters;
  for (const KeptPhase& k : c.sys.phases)
    for (const Parameter* p : k.parameters)
      if (!a.keyed && p->ref && (left.empty() || !left.count(p)))
        a.keyed = true;
  return a;
}

} // namespace vellum::tdb
