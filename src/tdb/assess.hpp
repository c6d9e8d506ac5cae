// The journal's side of the database wing: the chosen system read as the
// database writes it (no listing forms), the functions its parameters
// reach, and the assessment made from it.
#pragma once

#include <array>
#include <string_view>

#include "assessment/assessment.hpp"
#include "assessment/texts.hpp"
#include "tdb/forms.hpp"

namespace vellum::tdb {

// What the journal needs of the chosen system: every range read in the
// database's own grammar (a malformed one is the syntax error), the
// functions reached, and as errors only the functions used but not
// defined and the empty expressions. The ranges keep their texts, set down
// without what the grammar drops (blanks, line ends, the "#" after a
// function's name), in place: so they are read by whoever typesets them.
Forms ownforms(Database& db, const System& sys);

// A chosen system made ready for its check, its forms only its functions
// with nothing left out: assess() then gives the assessment the check
// reads. Its functions: every function of the database when `whole` (the
// system is every element), else those its parameters reach. Its forms
// are its own forms, or not made (of the whole database the reach is not
// run); every range of its functions and parameters that the reach did
// not read and name is compacted in place here, and the check reads it
// itself.
void checkable(Chosen& c, bool whole);

// The assessment of a chosen system whose forms are its own forms, but for
// its phases; what --keep-going leaves out is not in it. Its texts are
// views of `c`.
assessment::Assessment assess(const Chosen& c);

// The phases of the chosen system, one at a time, their texts views of `c`
// (site counts: of its own).
class ChosenPhases : public assessment::Phases {
public:
  explicit ChosenPhases(const Chosen& c) : c_(c) {}
  bool next(assessment::Phase& ph) override;

private:
  const Chosen& c_;
  assessment::Texts sitetexts_;
  std::size_t at_ = 0;
};

} // namespace vellum::tdb
