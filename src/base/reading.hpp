// What the reading of a listing finds, told as it is read: the listing's
// facts for a second reader (the journal) that would otherwise read the
// listing again by rules of its own. The classic routines read the listing
// and call these as they meet each part. Each call hears nothing unless a
// reader overrides it: a run without a second reader has the one that
// hears nothing, noreading().
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/text.hpp"

namespace vellum {

// A reference-state term as a G parameter's line writes it: its amount
// (empty for 1), the letter before "298" and the element's symbol
// (-2 H298(FCC_A1,AL;0): "2", 'H', "AL").
struct WrittenTerm {
  std::string amount;
  char id = 'H';
  std::string element;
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
  // A parameter begins on `line`, listing line `nlines`: its identifier
  // (the text before its "(") and its phase's part (the text up to the
  // ","), both texts of `line`, as are the texts told of it until the next
  // line is read.
  virtual void parameter(const Line& /*line*/, std::string_view /*ident*/, std::string_view /*phase*/, int /*nlines*/) {
  }
  // The parameter's constituent array, the text between the phase's ","
  // and the ";" (":" between sublattices, "," within one); the order
  // follows the ";" (empty for a line without ";": order 0).
  virtual void array(std::string_view /*array*/) {}
  virtual void order(std::string_view /*order*/) {}
  // The parameter's array goes on past its line, where it holds `array`:
  // the parameter has no expression.
  virtual void unfinished(std::string_view /*array*/) {}
  // The reference-state terms of a G parameter's line, once they are read
  // up to its "=" (none: an empty list).
  virtual void refterms(const std::vector<WrittenTerm>& /*terms*/) {}
  // The parameter is not assessed (" ***").
  virtual void unassessed() {}
  // A function of the function list begins, at listing line `nlines`.
  virtual void function(std::string_view /*name*/, int /*nlines*/) {}
  // A temperature range begins, with its limits as the line writes them
  // (the upper one after "T<"), texts of one line.
  virtual void range(std::string_view /*low*/, std::string_view /*high*/, int /*nlines*/) {}
  // Text of the current expression as it is translated, up to the line's
  // last non-blank column, at line `nlines`.
  virtual void expression(std::string_view /*text*/, int /*nlines*/) {}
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
