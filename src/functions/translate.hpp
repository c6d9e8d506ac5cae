// Expression translation: one listing line of plain arithmetic (numbers with
// exponent fields, + - * **, T and P, LN( and EXP(, function names) becomes
// LaTeX math in the output line, written out at sign breaks and line ends.
#pragma once

#include <ostream>

#include "base/document.hpp"
#include "base/outline.hpp"
#include "base/text.hpp"

namespace vellum {

class Translator {
public:
  // A translator that does not `typeset` reads each line as one that does
  // and stops where it stops, and writes nothing.
  Translator(Document& doc, std::ostream& term, bool typeset = true) : doc_(doc), term_(term), typeset_(typeset) {}

  OutLine& out() { return out_; }
  // The flag that puts the tie "~" before \ln( and \exp( after a number.
  void clearafternumber() { afternum_ = false; }

  // The output line becomes "$": a formula opens.
  void open();
  // Translates `line` from column `start` to its end, appending to the output
  // line. Throws Stop on a character outside the expression alphabet.
  void translate(const Line& line, int start);
  // Ends the output for the current input line: closes the formula with "$"
  // (or drops a "$" that received nothing), writes and clears the line.
  void close();

private:
  // The columns translate() reads from `start`, none written: a character
  // outside the expression alphabet stops as it does.
  void check(const Line& line, int start) const;
  [[noreturn]] void unrecognized(char ch) const;

  Document& doc_;
  std::ostream& term_;
  const bool typeset_;
  OutLine out_;
  // A number came last, from an earlier line too.
  bool afternum_ = false;
};

} // namespace vellum
