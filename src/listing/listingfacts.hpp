// The assessment of a listing as the classic routines read it: the
// element table, the species, each phase's header and parameters and the
// function list, each told by the routine that reads it. So the journal
// reads every listing the classic conversion reads, by its very rules, and
// stops where it stops, with the same message. The routines do not
// typeset (Context::typeset): they look no phase name up and write nothing
// (their document goes nowhere all the same).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "assessment/assessment.hpp"
#include "assessment/texts.hpp"
#include "base/context.hpp"
#include "base/nowhere.hpp"
#include "base/report.hpp"
#include "listing/sections.hpp"

namespace vellum {

class ListingFacts final : public Reading, public assessment::Phases {
public:
  // `names`: the phase-name table of the routines' context, in which
  // routines that do not typeset look nothing up; `term` hears what the
  // routines say before they stop.
  ListingFacts(Listing& listing, PhaseNames& names, std::ostream& term, assessment::Assessment& a);
  ~ListingFacts() override;

  // Whether an element row without its symbol or its reference phase
  // stops the reading (the journal's caption needs both), or is passed
  // over as the classic routines pass it (a reading for the classic
  // document's sake).
  bool wholeelements = true;

  // The element table and the species. Throws what the routines throw
  // (Stop, IoFailure), as next() does.
  void begin();
  bool next(assessment::Phase& ph) override;
  // The listing lines read so far.
  int lines() const { return walk_.lines(); }
  // What the reading says of the listing without stopping: notes.
  // Of the G lines whose reference-state terms are not those their sites
  // give, the first kTermNotes are noted one by one and the rest counted
  // in one note at the end.
  std::vector<Report> notes() const;
  static constexpr int kTermNotes = 10;

  void skipped(const Line& line) override;
  void element(const Line& line, int nlines) override;
  void species(const Line& line) override;
  void phase(const Line& line) override;
  void header(const Line& line) override;
  void constituents(int nsub, const std::vector<std::string>& sites, std::string_view buffer) override;
  void parameter(const Line& line, const ParameterAt& at, int nlines) override;
  void unfinished() override;
  void refterm(std::string_view amount, char id, std::string_view element) override;
  void refterms() override;
  void unassessed() override;
  void function(std::string_view name, int nlines) override;
  void range(std::string_view low, std::string_view high, int nlines) override;
  void expression(const Line& line, int col, int nlines) override;
  void phaseend() override;

private:
  // The parameter or function being read is complete.
  void ended();
  // Whether the reference-state terms of the G end member being read are
  // unlike those its sites and constituents give: false when they are
  // those, or when that cannot be told (an ionic liquid's, an array of
  // more sublattices than the phase's site counts). `note`, when given,
  // receives what makes them unlike, worded as a note.
  bool unusualterms(std::string* note);
  // A range with its limits kept already.
  void open(assessment::Limit low, assessment::Limit high, int nlines);
  // A text of the parameter's line as the kept copy of the line holds it
  // (an empty one is empty, wherever it points).
  std::string_view ofline(std::string_view s) const {
    return s.empty() ? std::string_view() : std::string_view(line_ + (s.data() - linefrom_), s.size());
  }
  // A text of the current phase (or, in the function list, of the
  // assessment).
  std::string_view keep(std::string_view s) { return functions_ ? a_.keep(std::string(s)) : texts_.keep(s); }

  assessment::Assessment& a_;
  Nowhere nowhere_;
  Document doc_;
  Context ctx_;
  Sections walk_;
  assessment::Phase* ph_ = nullptr;
  assessment::Texts texts_;
  std::vector<Report> notes_;
  // The line after "Magnetic function below Curie Temperature" names the
  // structure factor.
  bool magnetic_function_ = false;
  // In the function list.
  bool functions_ = false;
  // The item being read: open, its array so far, whether an expression
  // began, and its ranges with their texts.
  bool open_ = false;
  bool expressed_ = false;
  bool unfinished_ = false;
  assessment::Item item_;
  // The parameter's line: where the routines hold it, and its kept copy.
  const char* linefrom_ = nullptr;
  const char* line_ = nullptr;
  std::vector<assessment::Range> ranges_;
  std::vector<std::string> exprs_;
  // The reference-state terms of the G parameter being read, once the
  // classic reading has read them.
  std::vector<assessment::RefTerm> terms_;
  bool termsread_ = false;
  // The phase's site counts as numbers, sublattice n at n-1.
  std::vector<double> siteamounts_;
  // The amounts by element that a G line's sites give and that its terms
  // give, room kept from one G line to the next.
  std::vector<std::pair<std::string_view, double>> give_, given_;
  int ownterms_ = 0; // G lines with reference terms of their own
};

} // namespace vellum
