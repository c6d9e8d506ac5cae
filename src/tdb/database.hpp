// The database model: what a TDB file defines, read whole (forward
// references are common), with the line of every definition for reports.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tdb/decimal.hpp"

namespace vellum::tdb {

// One report on the database: a note or an error, at a line.
struct Report {
  int line = 0;
  std::string text;
};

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
};

// One temperature range of a function or parameter.
// What a chosen range's listing form needs besides its text.
struct Written {
  std::vector<std::size_t> breaks; // where a line of the listing form may break
  std::vector<std::string> names;  // the functions it references
};

struct Range {
  std::string expr; // as written, upper case; once chosen, the listing form
  // Set once chosen; apart, since a large database holds very many ranges.
  std::unique_ptr<Written> written;
  Decimal high;
  int line = 0; // where the range's expression starts
};

struct Ranged {
  Decimal low;
  std::vector<Range> ranges;
};

struct Function {
  std::string name;
  Ranged def;
  int line = 0;
};

struct Phase {
  std::string name;
  std::string types;
  std::vector<Decimal> sites;
  std::vector<std::vector<std::string>> constituents; // per sublattice
  bool hasconstituents = false;
  // From type definitions.
  bool magnetic = false;
  std::string aff, structure; // as written
  std::string dispart;        // the disordered part's phase
  int line = 0;
};

struct Parameter {
  std::string ident; // G, L, TC, BMAGN, ...
  std::string phase;
  bool mobility = false; // PHASE&SPECIES
  // The constituent array as the listing writes it ("AL,FE:VA"), kept as
  // one text: a large database holds very many.
  std::string text;
  std::string order = "0";
  Ranged def;
  int line = 0;
  bool interaction() const { return text.find(',') != std::string::npos; }
  // The constituents of each sublattice.
  std::vector<std::vector<std::string>> array() const;
};

// "G(LIQUID,AL;0)" for reports; a G of an interaction is an L.
std::string describe(const Parameter& p);

struct Database {
  std::vector<Element> elements;
  std::vector<Species> species;
  std::vector<Function> functions;
  std::vector<Phase> phases;
  std::deque<Parameter> parameters; // many: no reallocation as it grows
  Decimal tlow = *Decimal::parse("298.15");
  Decimal thigh = *Decimal::parse("6000");
  std::vector<Report> notes;

  const Element* element(std::string_view symbol) const;
  const Species* findspecies(std::string_view name) const;
  Phase* phase(std::string_view name);

  // Where each is, by name.
  std::unordered_map<std::string, std::size_t> elementat, speciesat, functionat, phaseat;
};

// Reads a whole database text. A syntax error is returned in `error` (with
// its line); notes on what was skipped or assumed go to the database's
// notes.
Database readdatabase(std::string_view text, std::optional<Report>& error);

} // namespace vellum::tdb
