// What every routine of one run shares besides the line buffer, its position
// and `nlines`: the listing, the document, the terminal, the phase-name
// table and the shared records.
#pragma once

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "base/document.hpp"
#include "base/latextext.hpp"
#include "base/listing.hpp"
#include "base/reading.hpp"
#include "base/records.hpp"
#include "base/report.hpp"

namespace vellum {

// The phase-name table (phasenames/), named here only: the routines that
// look a name up include it.
class PhaseNames;

// The site texts of the sublattices, sublattice n at n-1.
using Sites = std::vector<std::string>;

// The part of a listing a run shows (--phases): the phases and the
// functions of these names, in upper case. The rest is read as ever, for
// what stops the run, and set nowhere.
struct Shown {
  std::set<std::string> phases;
  std::set<std::string> functions;
};

struct Context {
  Listing& listing;
  Document& doc;
  std::ostream& term;
  PhaseNames& names;
  Quire1 quire1;
  Quire2 quire2;
  // Site texts of the sublattices. Not cleared between phases: a constituent
  // list with more sublattices than site counts uses what an earlier phase
  // left.
  Sites sites;
  // Who hears the listing's facts as the routines read them.
  Reading& reading = noreading();
  // Whether the routines set the document: look each phase's name up in
  // the phase-name table, write the titles and build the text of every
  // record. Where the document goes nowhere (the journal's reading of the
  // listing, a phase the run does not show) they read the listing by the
  // same rules and stop where they would, and build and write no text
  // (nor note a character they do not set).
  bool typeset = true;
  // What the run shows of the listing; all of it when null.
  const Shown* shown = nullptr;
  // The notes on what the routines set: the listing text of an item that
  // has characters without a LaTeX form, at the item's line.
  std::vector<Report> notes{};
};

// Notes the characters of item `what` at listing line `line` that have no
// LaTeX form, when there are any.
inline void tellunset(Context& ctx, const Unset& unset, const std::string& what, int line) {
  if (!unset.empty())
    ctx.notes.push_back({line, unset.note(what), true});
}

} // namespace vellum
