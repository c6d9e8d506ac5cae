// Phase names as the journal sets them: the user's phnames.lis first, then
// a table of the common names, then a name of element symbols as its
// formula, then the name upright. Only a name set upright is reported, as
// the classic document reports it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>
#include <string_view>

#include "phasenames/phnamestex.hpp"

namespace vellum::journal {

// The built-in form of a phase name (math), a composition set "#2" kept;
// empty when the table lacks it.
std::string builtinform(std::string_view name);

// A name made only of two or more symbols of `elements` (in capitals, as
// the source writes them: a phase's are its constituents' elements) with
// amounts, at least one amount written (AL13CO4, AL3NI1, CU2O), set as its
// formula (\mathrm{Al_{13}Co_{4}}, an amount 1 left out), a composition set
// "#2" kept; empty for any other name. One symbol with a number (C14, C15)
// is no formula, nor is a name that spells other elements (N2GAS, a gas of
// N2 alone, is no N2 with Ga and S).
std::string formulaform(std::string_view name, const std::vector<std::string>& elements);

// A form of the user's table with its letters upright, as the classic
// document's \rm sets them: each run of letters (and the digits after it)
// in \mathrm, the command names (\sigma, \theta) and what a font or text
// command sets left as they stand (fcc is \mathrm{fcc}, \gamma' stays).
std::string uprightletters(std::string_view form);

class PhaseForms {
public:
  // `elements`: the source's element symbols, in capitals, of which an
  // element's reference phase may be named as a formula.
  PhaseForms(PhaseNames& table, std::vector<std::string> elements) : table_(table), elements_(std::move(elements)) {}
  // The form of phase `name` in math, a formula only of `elements` (its
  // constituents' elements); each name is looked up once, so the elements
  // of its first lookup decide (a phase's name is mostly met first in its
  // own group row). A built-in or
  // formula form that an earlier name of the source was given already
  // (LIQUID and IONIC_LIQ are both Liquid) is not given again: the later
  // name is set upright and noted.
  const std::string& of(std::string_view name, const std::vector<std::string>& elements);
  // The form of an element's reference phase, looked up alike (a formula
  // of the source's elements); one without a form is no phase of the
  // source to be named in phnames.lis, and is not among the unnamed.
  const std::string& ofreference(std::string_view name);
  // The phases to come, when the source knows them (`gives` a phase of
  // the name): of two names that share a built-in form (HCP_A3 and HCP_ZN,
  // both hcp), the one the table of common names puts first takes it,
  // whichever phase comes first. A name of the user's table takes none.
  void expect(const std::function<bool(std::string_view)>& gives);
  // The names set upright for want of a typeset form, in the order met.
  const std::vector<std::string>& unnamed() const { return unnamed_; }

private:
  PhaseNames& table_;
  std::vector<std::string> elements_;
  // A name's form, whether it is set upright for want of one, and whether
  // it was told among the unnamed.
  struct Made {
    std::string form;
    bool upright = false;
    bool told = false;
  };
  Made& made(std::string_view name, const std::vector<std::string>& elements);
  std::map<std::string, Made, std::less<>> made_;
  // The built-in and formula forms given, each with its name.
  std::map<std::string, std::string, std::less<>> given_;
  std::vector<std::string> unnamed_;
};

} // namespace vellum::journal
