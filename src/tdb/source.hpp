// The door through which a run takes a database, in either style: it reads
// the database, chooses its system and answers once with what the style
// converts (the classic run's listing stream, the journal's assessment and
// its phases) and, once that was read, with one verdict. The listing is
// made as the run reads it when it is sure to be written whole; otherwise
// it is written first to a scratch file, so that a large database's
// listing is never held whole. The journal's phases come one at a time
// from the database's model.
#pragma once

#include <istream>
#include <memory>
#include <string>

#include "assessment/assessment.hpp"
#include "tdb/frontend.hpp"
#include "tdb/verdict.hpp"

namespace vellum::tdb {

// What a run converts of a database, by its use (Request::use): the
// listing for the classic run, or the assessment and its phases for the
// journal and the check. All null when the database gives nothing to convert (the
// verdict says why).
struct Given {
  std::istream* listing = nullptr;
  assessment::Assessment* assessment = nullptr;
  assessment::Phases* phases = nullptr;
};

class Source {
public:
  // `label` names the database in the verdict; `request` chooses the
  // system and the style.
  Source(std::istream& in, const std::string& label, const Request& request);
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  ~Source();

  // What the run converts, for as long as the source lives.
  const Given& given() const { return given_; }
  // How the database's work ended: whole only once what was given was read
  // to its end (a listing made as it is read may still find an item it
  // cannot lay out).
  Verdict verdict() const;

private:
  class Pulled;
  class Scratch;
  class Assessed;
  // Gives the assessment of `c` and its phases.
  void assessed(std::unique_ptr<Chosen> c);
  Request request_;
  Verdict verdict_;
  Given given_;
  std::unique_ptr<Pulled> pulled_;
  std::unique_ptr<Scratch> scratch_;
  std::unique_ptr<Assessed> assessed_;
};

} // namespace vellum::tdb
