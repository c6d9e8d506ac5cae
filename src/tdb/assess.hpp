// The journal's side of the database wing: the chosen system read as the
// database writes it (no listing forms), the functions its parameters
// reach, and the assessment made from it.
#pragma once

#include <array>
#include <string_view>
#include <unordered_map>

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

// A chosen system, its forms its own forms, made ready for its check:
// every range of the database's functions compacted in place as well, and
// its forms only its functions (every function of the database when
// `whole`, else those its parameters reach), with nothing left out:
// assess() then gives the assessment the check reads.
void checkable(Chosen& c, bool whole);

// The assessment of a chosen system whose forms are its own forms, but for
// its phases; what --keep-going leaves out is not in it. Its texts are
// views of `c`.
assessment::Assessment assess(const Chosen& c);

// The texts of the temperature limits, each kept once in the assessment:
// they are few and shared.
class LimitTexts {
public:
  explicit LimitTexts(assessment::Assessment& a) : a_(a) {}
  std::string_view operator()(const Decimal* d);
  // The text kept already for `d`.
  void seed(const Decimal* d, std::string_view text) { made_.emplace(d, text); }

private:
  assessment::Assessment& a_;
  std::unordered_map<const Decimal*, std::string_view> made_;
};

// The phases of the chosen system, one at a time, their texts views of `c`
// (limits and site counts of the assessment `a` and of its own).
class ChosenPhases : public assessment::Phases {
public:
  // `a` made by assess(c): its default limits are the texts of the ranges
  // at them.
  ChosenPhases(const Chosen& c, assessment::Assessment& a) : c_(c), limits_(a) {
    limits_.seed(c.db.tlow, a.tlow);
    limits_.seed(c.db.thigh, a.thigh);
  }
  bool next(assessment::Phase& ph) override;

private:
  const Chosen& c_;
  LimitTexts limits_;
  assessment::Texts sitetexts_;
  std::size_t at_ = 0;
};

} // namespace vellum::tdb
