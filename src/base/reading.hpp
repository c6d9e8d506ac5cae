// What the reading of a listing finds, told as it is read: the listing's
// facts for a second reader (the journal) that would otherwise read the
// listing again by rules of its own. The classic routines read the listing
// and call these as they meet each part. Each call hears nothing unless a
// reader overrides it: a run without a second reader has the one that
// hears nothing, noreading(). The routines pass what they hold already
// (lines, columns, texts of a line); what a reader makes of it is its own
// work, so that a run without one pays for a call alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/text.hpp"

namespace vellum {

// Where a parameter's texts stand in its line, as columns: its identifier
// from `ident` up to its "(" at `paren` (0 for a line without: no
// identifier), its phase's part after that (from `ident` when there is no
// "(") up to its "," at `comma`, its constituent array from there up to
// column `end` (before its ";", or the line's last column), and its order
// after the line's first ";", at `semi`, `orderlen` columns (`semi` 0 for
// a line without: order 0).
struct ParameterAt {
  int ident = 0, paren = 0, comma = 0, end = 0, semi = 0, orderlen = 1;
};

class Reading {
public:
  virtual ~Reading() = default;
  // A line passed over before a section's header (the lines before the
  // element table hold the default limits of the functions).
  virtual void skipped(const Line& /*line*/) {}
  // An element row of the element table, at listing line `nlines`.
  virtual void element(const Line& /*line*/, int /*nlines*/) {}
  // A row of the species table.
  virtual void species(const Line& /*line*/) {}
  // A phase's name line.
  virtual void phase(const Line& /*line*/) {}
  // A line of the phase's header before its constituent line (its model:
  // the magnetic contribution and its factors).
  virtual void header(const Line& /*line*/) {}
  // The phase's sublattices: their number and site texts (sublattice n at
  // n-1; the texts may hold more than `nsub`), and the constituent buffer
  // the title's formula is made from ("(" then the lists, ")&(" between
  // sublattices, blanks after its end).
  virtual void constituents(int /*nsub*/, const std::vector<std::string>& /*sites*/, std::string_view /*buffer*/) {}
  // A parameter of `line`, listing line `nlines`, once its constituent
  // array is read (":" between sublattices, "," within one), its texts
  // `at` those columns. The texts told of the parameter until the next
  // line is read are texts of `line` too.
  virtual void parameter(const Line& /*line*/, const ParameterAt& /*at*/, int /*nlines*/) {}
  // The parameter's array goes on past its line (the array told is then
  // all the line holds after the ","): the parameter has no expression.
  virtual void unfinished() {}
  // A reference-state term of a G parameter's line, once read up to its
  // ";": its amount (empty for 1), the letter before "298" and the
  // element's symbol (-2 H298(FCC_A1,AL;0): "2", 'H', "AL"); texts that
  // last until the call returns.
  virtual void refterm(std::string_view /*amount*/, char /*id*/, std::string_view /*element*/) {}
  // The G parameter's reference-state terms are read, up to its "=" (each
  // told by refterm() before; none at all for a line without).
  virtual void refterms() {}
  // The parameter is not assessed (" ***").
  virtual void unassessed() {}
  // A function of the function list begins, at listing line `nlines`.
  virtual void function(std::string_view /*name*/, int /*nlines*/) {}
  // A temperature range begins, with its limits as the line writes them,
  // texts of one line: the lower one before the "<", the upper one after
  // it up to the ":", each with the blanks around it and the upper one
  // with its "T<".
  virtual void range(std::string_view /*low*/, std::string_view /*high*/, int /*nlines*/) {}
  // The current expression goes on in `line` from column `col` (none past
  // column 80) up to the line's last non-blank column, at listing line
  // `nlines`; the routines translate it next.
  virtual void expression(const Line& /*line*/, int /*col*/, int /*nlines*/) {}
  // The phase's parameters have ended.
  virtual void phaseend() {}
};

// The reading that hears nothing, shared by every run without a second
// reader.
inline Reading& noreading() {
  static Reading none;
  return none;
}

} // namespace vellum
