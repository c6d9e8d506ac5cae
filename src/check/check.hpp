// The check of an assessment: what is wrong in a database or a listing
// before a paper prints it. Every range limit of a function or a parameter
// is evaluated on both sides (the item's own jump in G, S and Cp), every
// name is looked up, each phase's end members and magnetic parameters are
// looked at, the heat capacity of each end member's Gibbs energy is
// sampled, and each cited reference is looked for in the reference list.
// The findings are values; the driver words them, one line each.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "assessment/assessment.hpp"

namespace vellum::check {

enum class Severity { Error, Warning, Note };

// One finding at a line of the source: the line of the command of the
// item it is on.
struct Finding {
  int line = 0;
  Severity severity = Severity::Note;
  std::string text; // "parameter G(BCC_A2,ZR:VA;0): G jumps by 154254.73 J/mol at 2128 K"
};

struct Summary {
  std::vector<Finding> findings; // in the order of the source's lines
  // What the source's reading would say and the check says for it, where
  // it read the ranges itself (that LOG is read as the natural logarithm):
  // told among the reading's notes.
  std::vector<Finding> reading;
  std::size_t functions = 0, parameters = 0, limits = 0;
  std::size_t count(Severity s) const;
};

// Checks the functions of `a` (every function of the source, or those its
// chosen system's parameters reach) and the phases that `phases` gives.
// Where `a` has its functions before its phases (a database's), each
// phase's parameters are checked as the phase comes and none is kept; a
// listing gives its functions last, and its parameters wait for them. A
// range's names are those its source found (assessment::Range::named),
// else read here in the expression grammar, and then a use of LOG is
// noted (Summary::reading) as the reading of a chosen system notes it. An
// item whose
// expression is malformed, or that uses a function no one defines or that
// uses itself, is said so and taken out of the evaluating checks.
Summary check(const assessment::Assessment& a, assessment::Phases& phases);

// "x.tdb:1553: error: TEXT"
std::string findingline(const std::string& file, const Finding& f);
// "x.tdb: 2 errors, 1 warning, 58 notes (412 functions, 2301 parameters,
// 1207 range limits)"
std::string closing(const std::string& file, const Summary& s);

} // namespace vellum::check
