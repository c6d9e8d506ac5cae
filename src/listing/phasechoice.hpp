// The phases a run is asked to show (--phases) of a listing, and the
// functions they reach. A listing gives its phases before its function
// list, so the functions are known only once the phases have ended.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assessment/assessment.hpp"

namespace vellum {

class PhaseChoice final : public assessment::Phases {
public:
  // `names`: the phases asked for, in upper case.
  PhaseChoice(assessment::Phases& all, assessment::Assessment& a, const std::vector<std::string>& names);

  // The next phase asked for. After the last one the assessment's functions
  // are those the phases given reach.
  bool next(assessment::Phase& ph) override;

  // After the last phase: the first name asked for that no phase of the
  // listing has (empty when there is none).
  std::string missing() const;
  // After the last phase: the functions kept, in upper case, R and RTLNP
  // among them (every listing lists them; the assessment holds them only
  // when they are not the usual ones, and the classic document shows them).
  const std::set<std::string>& functions() const { return functions_; }

  // A phase of this name is asked for (any case).
  bool asked(std::string_view phase) const;
  // After the last phase: the listing line is none of a phase or function
  // left out, so a note at it is on what the run shows.
  bool shows(int line) const;

private:
  assessment::Phases& all_;
  assessment::Assessment& a_;
  const std::vector<std::string>& names_;
  std::set<std::string> seen_;      // the phases asked for that the listing has
  std::set<std::string> functions_; // the names the phases given use, then their closure
  // The lines of the phases and functions left out, each from its first
  // line to the next one's; the last phase's open until the function list.
  std::vector<std::pair<int, int>> hidden_;
  bool open_ = false;
};

} // namespace vellum
