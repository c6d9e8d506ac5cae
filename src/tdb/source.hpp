// The door through which a run takes a database: it reads the database,
// chooses its system and gives the run one listing stream to convert and,
// once that was read, one verdict. The listing is made as the run reads it
// when it is sure to be written whole; otherwise it is written first to a
// scratch file, so that a large database's listing is never held whole.
#pragma once

#include <istream>
#include <memory>
#include <string>

#include "tdb/frontend.hpp"
#include "tdb/report.hpp"

namespace vellum::tdb {

class Source {
public:
  // `label` names the database in the verdict.
  Source(std::istream& in, const std::string& label, const Request& request);
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  ~Source();

  // The listing to convert; null when the database gives none (the
  // verdict says why).
  std::istream* listing();
  // How the database's work ended: whole only once the listing was read to
  // its end (a listing made as it is read may still find an item it cannot
  // lay out).
  Verdict verdict() const;

private:
  class Pulled;
  class Scratch;
  Request request_;
  Verdict verdict_;
  std::unique_ptr<Pulled> pulled_;
  std::unique_ptr<Scratch> scratch_;
};

} // namespace vellum::tdb
