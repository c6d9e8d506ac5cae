/*
 * Turns a chosen system of the database into the model that the journal typesets or checks. For
 * typesetting, ownforms() hands a range reader to the reach, and its result becomes the forms of
 * the Chosen; for a check, checkable() replaces those forms with a bare function list. Either must
 * come before assess(), which copies elements, species, functions and references into the
 * assessment, while ChosenPhases hands over the phases one at a time. Ranges are compacted in
 * place and the results are views of them, so the database must outlive what is made here and its
 * texts must not change afterwards.
 */
#include "tdb/assess.hpp"

#include <algorithm>
#include <unordered_map>

#include "base/text.hpp"
#include "expressions/formula.hpp"
#include "expressions/gas.hpp"
#include "expressions/grammar.hpp"
#include "tdb/expression.hpp"
#include "tdb/reach.hpp"

namespace vellum::tdb {

namespace {

// The usual gas constant or R*T*ln(P/1E5), as the classic style takes it:
// each range's listing form the usual one.
bool usual(const Function& f) {
  return expressions::usualfunction(f.name, f.def.ranges, [](const Range& r) -> std::optional<std::string> {
    const Expression e = Expression::parse(r.expr());
    // A range that cannot be parsed or printed has no listing form to compare, which nullopt
    // reports.
    if (!e.ok())
      return std::nullopt;
    Printed p = e.print();
    if (!p.error.empty())
      return std::nullopt;
    return std::move(p.text);
  });
}

// A range compacted in place: what the grammar drops taken out.
void compact(Range& r) {
  // The text stays where it is and its length is replaced, so a view taken from expr() before this
  // call would have a stale length.
  r.size = static_cast<std::uint32_t>(expressions::compact(r.text, r.size));
}

// Each range read in the grammar the journal typesets, for the functions
// it names; set down compacted in the database's arena first, for this
// reading and the typesetting.
class NameReader final : public RangeReader {
public:
  NameReader(Database& db, Forms& out) : db_(db), out_(out) {}

  bool read(Range& r, const Subject& item) override {
    // Must come before expr() is taken below, since it changes the range's size.
    compact(r);
    expressions::Formula& f = formula_;
    f.read(r.expr(), true);
    if (!f.ok()) {
      // The comparison depends on the exact wording of the formula's message. Every empty
      // expression read is listed as an error, but of the malformed ones just the first is kept,
      // as the syntax error.
      if (f.error() == "an empty expression") {
        out_.errors.push_back({r.line, item.name() + " cannot be typeset: an empty expression"});
      } else if (!out_.syntax) {
        out_.syntax = Report{r.line, item.name() + ": a malformed expression: " + f.error()};
      }
      return false;
    }
    names_.clear();
    for (std::string_view n : f.names())
      names_.push_back(db_.names.intern(n));
    // The range points into the kept list, not into names_, which the next range overwrites. Equal
    // lists share one copy in the arena.
    const auto kept = db_.namelist(names_);
    r.nameat = kept.data();
    r.nnames = static_cast<std::uint32_t>(kept.size());
    // Set last, after a successful read; the compaction of whole definitions below skips ranges so
    // marked.
    r.named = true;
    if (f.usedlog() && !lognoted_) {
      out_.notes.push_back({r.line, "LOG read as the natural logarithm"});
      lognoted_ = true;
    }
    return true;
  }

private:
  Database& db_;
  Forms& out_;
  bool lognoted_ = false;
  expressions::Formula formula_; // room kept from range to range
  std::vector<const std::string*> names_;
};

// A definition's ranges compacted in place, but those the reach read
// (compacted already).
void compact(Ranged& def) {
  for (Range& r : def.ranges)
    if (!r.named)
      compact(r);
}

} // namespace

Forms ownforms(Database& db, const System& sys) {
  Forms out;
  NameReader reader(db, out);
  Reach reach(db, sys, out, reader, false);
  reach.run();
  // The usual R and RTLNP are the journal's own: not listed.
  std::erase_if(out.functions, [](const Function* f) { return listingown(f->name) && usual(*f); });
  reach.keptonly();
  return out;
}

namespace {

// A limit as the model holds it: the database's word, and its value.
assessment::Limit limitof(const Limit* l) {
  return {l->word, l->value};
}

// A definition's ranges into `out`.
void rangesof(const Ranged& def, assessment::Item& it, std::vector<assessment::Range>& out) {
  // Items share one flat range vector, so an item stores an index and a count. Indices stay valid
  // when the vector grows, where pointers would not.
  it.first = static_cast<std::uint32_t>(out.size());
  const Limit* low = def.low;
  for (const Range& r : def.ranges) {
    out.push_back({limitof(low), limitof(r.high), r.expr(), r.line, r.names(), r.named});
    // A range stores just its high limit; its low one is the high limit before it. With low 298.15
    // and highs 1000 and 6000, the output is 298.15 to 1000, then 1000 to 6000.
    low = r.high;
  }
  it.count = static_cast<std::uint32_t>(def.ranges.size());
}

} // namespace

bool ChosenPhases::next(assessment::Phase& out) {
  out.clear();
  if (at_ >= c_.sys.phases.size())
    return false;
  const KeptPhase& k = c_.sys.phases[at_++];
  const Phase& ph = *k.phase;
  out.name = ph.name;
  out.line = ph.line;
  // The site count's text is made on the spot, so it is kept in sitetexts_ for the view to refer
  // to.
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
    // Phase names are interned, so comparing pointers is enough to see a new name. The species is
    // what follows the "&": FCC_A1&AL gives AL, and a name without "&" gives an empty species.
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
    rangesof(p->def, it, out.ranges);
    out.parameters.push_back(it);
  }
  return true;
}

void checkable(Chosen& c, bool whole) {
  // Taken out first, because the forms are emptied at the end and the function list must survive
  // that.
  std::vector<const Function*> functions = std::move(c.forms.functions);
  if (whole) {
    functions.clear();
    for (Function& f : c.db.functions) {
      compact(f.def);
      functions.push_back(&f);
    }
  }
  for (const KeptPhase& k : c.sys.phases)
    for (Parameter* p : k.parameters)
      compact(p->def);
  // Empties the sets of left-out functions and parameters too, so assess() then skips nothing.
  c.forms = Forms{};
  c.forms.functions = std::move(functions);
}

assessment::Assessment assess(const Chosen& c) {
  assessment::Assessment a;
  a.functionsfirst = true;
  const Database& db = c.db;
  a.tlow = limitof(db.tlow);
  a.thigh = limitof(db.thigh);
  for (const Element* e : c.sys.elements)
    a.elements.push_back({e->symbol, e->refphase});
  for (const std::string& name : c.sys.species) {
    const Species* s = db.findspecies(name);
    if (!s)
      continue;
    assessment::Species out{s->name, {}, s->charge};
    // An amount of one becomes an empty text: AL2O3 gives AL with 2 and O with 3, while the C of
    // CO2 has none. Other amounts are temporaries, so the assessment keeps their text itself.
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
    rangesof(f->def, it, a.ranges);
    a.functions.push_back(it);
  }
  for (std::size_t i = 0; i < db.references.size(); ++i)
    a.references.push_back(
        {db.references[i].first, db.references[i].second, i < db.reflines.size() ? db.reflines[i] : 0});
  // Holds `c` by reference, so the chosen system must still exist whenever this is called. A phase
  // without parameters does not count as given.
  a.gives = [&c](std::string_view name) {
    return std::any_of(c.sys.phases.begin(), c.sys.phases.end(),
                       [&](const KeptPhase& k) { return !k.parameters.empty() && named(k.phase->name, name); });
  };
  const auto& left = c.forms.leftparameters;
  for (const KeptPhase& k : c.sys.phases)
    for (const Parameter* p : k.parameters)
      if (p->ref && (left.empty() || !left.count(p)))
        (assessment::family(*p->ident) == assessment::Family::Other ? a.otherkeyed : a.keyed) = true;
  return a;
}

} // namespace vellum::tdb
