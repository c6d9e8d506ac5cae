// The journal document: the assessment as a paper's tables. Table 1 holds
// the parameters that are Gibbs energies or magnetic, a group row per
// phase; table 2 the functions; a table after them the other kinds; then
// the references cited. The phases come one at a time; the rows of the
// parameters' tables go to scratch streams first, since the widths of
// their columns, which LaTeX measures before the table, and what their
// captions say are known only once every row is made.
#pragma once

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "assessment/assessment.hpp"
#include "base/document.hpp"
#include "base/report.hpp"
#include "journal/phaseforms.hpp"

namespace vellum::journal {

struct Style {
  // The tables and the references alone, for \input into a manuscript.
  bool fragment = false;
  // The document's file name without its folder and extension: a
  // fragment's tables are labelled vellum:STEM:parameters, ...:functions
  // and ...:other-parameters.
  std::string stem;
  // Where an expression that is no arithmetic is told, as a note, when it
  // is to be set as written rather than stop the run (a listing's, which
  // the classic reading took).
  std::vector<Report>* aswritten = nullptr;
  // Where the notes on source text that has no LaTeX form go (a
  // reference's text, a name): each such character is set as its code.
  std::vector<Report>* notes = nullptr;
};

// Writes the journal document of `a` and its `phases` to `doc`, through
// `scratch` and `others` (empty, read and written: the rows of table 1 and
// those of the kinds that are no Gibbs energies nor magnetic; the name
// cells of both are measured in the document before the tables). The first
// expression it cannot read is returned, as an error at its line: the
// document is not to be kept (unless the style sets such expressions as
// written, telling them as notes).
std::optional<Report> writejournal(const assessment::Assessment& a, assessment::Phases& phases, PhaseForms& names,
                                   Document& doc, std::iostream& scratch, std::iostream& others, const Style& style);

} // namespace vellum::journal
