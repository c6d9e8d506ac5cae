// The door through which every run takes a database, by its use (the
// classic run and --listing, the journal, the check): it reads the
// database, chooses its system and answers once with what the run reads
// (the listing as a stream, or the assessment and its phases) and, once
// that was read, with one verdict. The listing is made as the run reads it
// when it is sure to be written whole or the run copies it whole;
// otherwise it is written first to a scratch file, so that a large
// database's listing is never held whole. The phases come one at a time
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
  // How the run reads the listing given. Convert: by routines that may
  // stop before its end, so a listing that may lose an item is written
  // first and given only when its verdict lets it be converted. Copy: to
  // its end whatever it holds (--listing), so it is always made as it is
  // read, and its verdict is known once it was.
  enum class Reader { Convert, Copy };

  // `label` names the database in the verdict; `request` chooses the
  // system and what the run makes of it.
  Source(std::istream& in, const std::string& label, const Request& request, Reader reader = Reader::Convert);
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
