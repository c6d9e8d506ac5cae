// The journal document: the assessment as a paper's tables. Table 1 holds
// the parameters, a group row per phase; table 2 the functions; then the
// references cited. Everything reaches the document through its one
// writer.
#pragma once

#include "assessment/assessment.hpp"
#include "driver/base/document.hpp"
#include "journal/phaseforms.hpp"

namespace vellum::journal {

struct Style {
  // The tables and the references alone, for \input into a manuscript.
  bool fragment = false;
};

void writejournal(const assessment::Assessment& a, PhaseForms& names, Document& doc, const Style& style);

} // namespace vellum::journal
