// The database model: what a TDB file defines, read whole (forward
// references are common), with the line of every definition for reports.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tdb/decimal.hpp"
#include "tdb/store.hpp"
#include "tdb/verdict.hpp"

namespace vellum::tdb {

// The two symbols that every database may name and that are no chemical
// elements: the vacancy and the electron.
inline constexpr std::string_view kVacancy = "VA";
inline constexpr std::string_view kElectron = "/-";
inline bool special(std::string_view symbol) {
  return symbol == kVacancy || symbol == kElectron;
}

struct Element {
  std::string symbol;
  std::string refphase;
  std::string mass, h298, s298; // as written
  int line = 0;
};

struct Species {
  std::string name;
  std::vector<std::pair<std::string, Decimal>> formula; // element, amount
  std::string charge;                                   // "+2", "-1" or empty
  int line = 0;
  // A quadruplet of the quasichemical model (ALNI/NI AL,NI/NI 6 3 3): no
  // formula of elements; it is left out with what needs it.
  bool quadruplet = false;
};

// A temperature limit, kept once for each word the database writes it in:
// the word as written (a leading "+" aside), its exact value, for the
// order of the ranges and the listing's form, and that value as a double,
// for whoever computes with it.
struct Limit {
  std::string_view word;
  Decimal decimal;
  double value = 0;
};

// One temperature range of a function or parameter. A large database holds
// very many: its texts and lists are in the database's arena.
// Its text is read as written (upper case) and changed in place once its
// item is chosen: compacted (what the grammar drops taken out) for the
// journal and the check, or replaced by its listing form (`written`).
struct Range {
  std::string_view expr() const { return {text, size}; }
  // Set once chosen and read (`named`): the functions it references, each
  // once, as the database's names keep them.
  std::span<const std::string* const> names() const { return {nameat, nnames}; }

  char* text = nullptr;
  std::uint32_t size = 0;
  int line = 0; // where the range's expression starts
  const Limit* high = nullptr;
  const std::string* const* nameat = nullptr;
  std::uint32_t nnames = 0;
  bool written = false;
  bool named = false;
};

struct Ranged {
  const Limit* low = nullptr;
  std::span<Range> ranges;
};

struct Function {
  std::string name;
  Ranged def;
  int line = 0;
  const std::string* ref = nullptr; // the reference key after the last "N"
};

struct Phase {
  std::string name;
  std::string types;
  // The two-sublattice ionic liquid model (a phase type Y after the name's
  // ":"): an end member is a formula of its cation and anion in the ratio
  // of their charges.
  bool ionic = false;
  // The quasichemical model (type Q), which a listing does not hold.
  bool quasichemical = false;
  std::vector<Decimal> sites;
  std::vector<std::vector<std::string>> constituents; // per sublattice
  bool hasconstituents = false;
  // From type definitions.
  bool magnetic = false;
  std::string aff, structure; // as written
  std::string dispart;        // the disordered part's phase
  int line = 0;
};

// The texts of a parameter are kept once in the database's names: a large
// database holds very many parameters, and few distinct texts.
struct Parameter {
  const std::string* ident = nullptr; // G, L, TC, BMAGN, ...
  // The phase; for a mobility, with its diffusing species (FCC_A1&AL).
  const std::string* phase = nullptr;
  // The constituent array as the listing writes it ("AL,FE:VA").
  const std::string* array = nullptr;
  const std::string* order = nullptr;
  // A mobility parameter, MQ(PHASE&SPECIES,...) or MQ&SPECIES(PHASE,...):
  // its diffusing species is part of what it is.
  bool mobility = false;
  int line = 0;
  Ranged def;
  const std::string* ref = nullptr; // the reference key after the last "N"

  bool interaction() const { return array->find(',') != std::string::npos; }
};

// "G(LIQUID,AL;0)" for reports; a G of an interaction is kept as the L it
// is ("MQ(FCC_A1&AL,NI:VA;0)" for a mobility).
std::string describe(const Parameter& p);

struct Database {
  Database();
  Database(Database&&) = default;
  Database& operator=(Database&&) = default;
  // What it holds points into its own stores.
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  std::vector<Element> elements;
  std::vector<Species> species;
  std::vector<Function> functions;
  std::vector<Phase> phases;
  Chunks<Parameter> parameters;
  const Limit* tlow = nullptr;  // 298.15, unless TEMPERATURE_LIMITS says otherwise
  const Limit* thigh = nullptr; // 6000
  std::vector<Report> notes;
  // The notes on the reference lists: of use only where their texts are
  // shown or checked (the journal, the check).
  std::vector<Report> refnotes;
  // The reference lists' entries: key and text as written; after them,
  // each key cited in another form than its entry writes it (6 for REF6),
  // with that entry's text (see references.hpp).
  std::vector<std::pair<std::string, std::string>> references;
  // The line of each entry of `references`.
  std::vector<int> reflines;
  // The phases that DEFAULT_COMMAND REJECT_PHASE leaves out of every
  // system, as written (upper case), and the line of the first such command.
  std::vector<std::string> rejected;
  int rejectline = 0;
  // Data commands read, for a database that holds none of them.
  std::size_t commands = 0;
  // Parameters without a constituent array (a phase's own constant), left
  // out; the first of them.
  std::size_t noarray = 0;
  Report noarrayfirst;
  Arena arena;
  Interned names;

  // The temperature limit a word writes, kept once; null when the word is
  // not a number.
  const Limit* limit(std::string_view word);
  // The names a range references, each list kept once (ranges mostly use
  // the same few).
  std::span<const std::string* const> namelist(std::span<const std::string* const> list);

  // a < b, for kept limits; mostly the last pair asked for again.
  bool below(const Limit* a, const Limit* b) { return a == lastlow_ && b == lasthigh_ ? lastbelow_ : order(a, b); }

  const Element* element(std::string_view symbol) const;
  const Species* findspecies(std::string_view name) const;
  Phase* phase(std::string_view name);
  const Phase* phase(std::string_view name) const;

  // Where each is, by name.
  std::unordered_map<std::string, std::size_t> elementat, speciesat, functionat, phaseat;

private:
  // The limits by the words that write them; a limit's word is a view of
  // its key, which stays where it is.
  std::unordered_map<std::string, Limit, TextHash, std::equal_to<>> limits_;
  // The two words last found there (views of its keys).
  struct RecentLimit {
    ShortKey key;
    std::string_view word;
    const Limit* limit = nullptr;
  };
  Recent<RecentLimit, 2> recent_;
  // The lists of names kept, by the bytes of their pointers.
  std::unordered_map<std::string, std::span<const std::string* const>, TextHash, std::equal_to<>> namelists_;
  // The order of the pairs of limits compared so far; the last pair first.
  struct PairHash {
    std::size_t operator()(const std::pair<const Limit*, const Limit*>& p) const {
      return static_cast<std::size_t>(
          mix(reinterpret_cast<std::uintptr_t>(p.first), reinterpret_cast<std::uintptr_t>(p.second)));
    }
  };
  std::unordered_map<std::pair<const Limit*, const Limit*>, bool, PairHash> below_;
  bool order(const Limit* a, const Limit* b);
  const Limit* lastlow_ = nullptr;
  const Limit* lasthigh_ = nullptr;
  bool lastbelow_ = true;
};

// Reads a whole database text. A syntax error is returned in `error` (with
// its line); notes on what was skipped or assumed go to the database's
// notes.
Database readdatabase(std::string_view text, std::optional<Report>& error);
// The same from a stream, which is read a block at a time; `unreadable` is
// set when it fails (the database is then incomplete).
Database readdatabase(std::istream& in, std::optional<Report>& error, bool& unreadable);

struct Statement;

// The ranges of `st`'s body, read from its start by the one-range fast
// path alone (`fast`; false when it takes none) or by the general reading
// alone, for the tests that hold the two to one result; `end` is where the
// reading stopped, before the reference, and npos on a syntax error.
bool readranges(const Statement& st, Database& db, bool fast, Ranged& r, std::size_t& end);

} // namespace vellum::tdb
