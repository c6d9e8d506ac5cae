// The assessment as a paper presents it: the elements with their reference
// phases, the species, each phase with its sublattices, constituents, model
// and parameters, the functions and the references. A listing or a
// database fills it; the journal writer reads only it.
//
// Its texts are views: of the database the model was made from, which
// outlives it, or of the model's own store (a listing's texts).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vellum::assessment {

struct Element {
  std::string_view symbol;   // upper case, as the source writes it (AL)
  std::string_view refphase; // its reference phase (FCC_A1)
};

// A species and what it is made of: its elements with their amounts (as
// written; empty for 1) and its charge ("+2", "-1", or empty).
struct Species {
  std::string_view name;
  std::vector<std::pair<std::string_view, std::string_view>> formula;
  std::string_view charge;
};

// A temperature limit: the source's own word for it ("6000.00" in a
// listing, "6000" or "6.00000E+03" in a database) for whoever shows it, and
// its value for whoever computes with it (NaN when the word is no number).
struct Limit {
  std::string_view word;
  double value = std::numeric_limits<double>::quiet_NaN();

  // The limit of a word, its value read from it (a D for the E of an
  // exponent, as a database may write it).
  static Limit of(std::string_view word);
};

// One temperature range: its limits and its expression in the database's
// grammar (a listing's expressions are of that grammar too), compacted: it
// holds nothing that the grammar drops (blanks, line ends, the "#" after a
// function's name).
struct Range {
  Limit low, high;
  std::string_view expr;
  int line = 0; // where the expression is written
  // The functions it uses, each once, where its source read them already
  // (`named`: a database's chosen system, whose reach found them); a
  // reader that needs them reads the others itself.
  std::span<const std::string* const> names;
  bool named = false;
};

// A reference-state term that a listing's G line subtracts: AMOUNT (as
// written, empty for 1) times ID298 of ELEMENT (-2 H298(FCC_A1,AL;0)).
struct RefTerm {
  std::string_view amount;
  char id = 'H';
  std::string_view element;
};

// A parameter or a function: its ranges are `count` ranges of its phase's
// list (a function's: of the assessment's) from `first`.
struct Item {
  std::string_view ident;   // a parameter's kind (G, L, TC, BMAGN, MQ ...); a function's name
  std::string_view species; // a mobility's diffusing species
  std::string_view array;   // the constituent array as written (AL,FE:VA)
  std::string_view order;   // the order of an interaction ("0")
  std::string_view ref;     // the reference key, empty when none is given
  std::uint32_t first = 0, count = 0;
  int line = 0;
  // The listing says the parameter is not assessed: it has no expression.
  bool unassessed = false;
  // A listing's G whose reference-state terms are not those its sites and
  // constituents give: the terms it gives (maybe none), `termcount` of its
  // phase's list from `termfirst`.
  bool ownterms = false;
  std::uint32_t termfirst = 0, termcount = 0;

  bool interaction() const { return array.find(',') != std::string_view::npos; }
};

struct Phase {
  std::string_view name;
  int line = 0;                                            // where the source defines it
  std::vector<std::string_view> sites;                     // as written, one per sublattice
  std::vector<std::vector<std::string_view>> constituents; // per sublattice
  // The two-sublattice ionic liquid model: sites P and Q.
  bool ionic = false;
  // The magnetic contribution, with its antiferromagnetic factor and its
  // structure factor (empty when the source does not give one).
  bool magnetic = false;
  std::string_view aff, structure;
  std::string_view dispart;     // the disordered part's phase
  std::vector<Item> parameters; // in the source's order
  std::vector<Range> ranges;
  std::vector<RefTerm> refterms;

  std::span<const Range> rangesof(const Item& item) const { return {ranges.data() + item.first, item.count}; }
  std::span<const RefTerm> termsof(const Item& item) const {
    return {refterms.data() + item.termfirst, item.termcount};
  }
  // Empty again, its room kept for the next phase.
  void clear();
};

// What a parameter's kind is. The Gibbs energies (G, L and the two-state
// model's GD, in J/mol) and the magnetic model's quantities (T_C and the
// Neel temperature NT in K, the moment beta without a unit) make the
// parameters' table; every other kind (THETA, the volume model's V0, VA,
// VC, VK, the viscosity ETA, ...) a table of its own.
enum class Family { Gibbs, Magnetic, Other };
Family family(std::string_view ident);

// The phases of an assessment one at a time, so that a large source is
// never held whole: each phase's texts are valid until the next is asked
// for.
class Phases {
public:
  virtual ~Phases() = default;
  // The next phase into `ph`; false after the last (or at an error, which
  // the source then tells).
  virtual bool next(Phase& ph) = 0;
};

struct Reference {
  std::string_view key;
  std::string_view text; // empty when the source gives only the key
  int line = 0;          // where the source lists it; 0 when unknown
};

// The assessment's parts that are small: the phases come one at a time
// from its source (Phases).
struct Assessment {
  std::vector<Element> elements; // the system's, without VA and /-
  std::vector<Species> species;
  std::vector<Item> functions; // those the parameters reach, in the source's order
  std::vector<Range> ranges;   // the functions' ranges
  // The functions are whole before the phases are given (a database's); a
  // listing gives them after its phases.
  bool functionsfirst = false;
  std::vector<Reference> references;
  // Whether its source gives a phase of this name (in capitals) with
  // parameters, when the source knows it before it gives the phases (a
  // database); empty for a listing.
  std::function<bool(std::string_view name)> gives;
  // Some parameter of table 1 (family Gibbs or Magnetic) gives a reference
  // key: that table has a Ref. column; `otherkeyed`, likewise, some
  // parameter of another kind, for the other kinds' table. (The functions'
  // table has one when a function gives one.)
  bool keyed = false, otherkeyed = false;
  // The limits a range has when none are written.
  Limit tlow = Limit::of("298.15"), thigh = Limit::of("6000");

  std::span<const Range> rangesof(const Item& item) const { return {ranges.data() + item.first, item.count}; }
  // Keeps a text for the model's views.
  std::string_view keep(std::string text) { return store_.emplace_back(std::move(text)); }
  const Species* findspecies(std::string_view name) const;

private:
  std::deque<std::string> store_;
};

} // namespace vellum::assessment
