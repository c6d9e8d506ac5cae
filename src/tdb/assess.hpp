// The journal's side of the database wing: the chosen system read as the
// database writes it (no listing forms), the functions its parameters
// reach, and the assessment made from it.
#pragma once

#include "assessment/assessment.hpp"
#include "tdb/forms.hpp"

namespace vellum::tdb {

// What the journal needs of the chosen system: every range read in the
// database's own grammar (a malformed one is the syntax error), the
// functions reached, and as errors only the functions used but not
// defined and the empty expressions. The ranges keep their texts.
Forms ownforms(const Database& db, const System& sys);

// The assessment of a chosen system whose forms are its own forms; what
// --keep-going leaves out is not in it. Its texts are views of `c`.
assessment::Assessment assess(const Chosen& c);

} // namespace vellum::tdb
