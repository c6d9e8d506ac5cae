// The assessment of a listing as LIST-DATA prints it: the element table,
// the species, each phase's header and parameters, the function list. The
// listing is read once, forward; its phases are handed on one at a time.
#pragma once

#include <istream>
#include <optional>
#include <string>

#include "assessment/assessment.hpp"
#include "assessment/texts.hpp"
#include "driver/base/listing.hpp"

namespace vellum::assessment {

// Why a listing cannot be read, at its line.
struct ListingError {
  int line = 0;
  std::string text;
};

// Reads a listing (as a listing's lines: 80 columns, a carriage return
// before a line end part of it) into `a`: header() the element table and
// the species, next() each phase, and after the last phase the function
// list. Every error ends the reading.
class ListingReader : public Phases {
public:
  ListingReader(std::istream& in, Assessment& a) : in_(in), a_(a) {}

  bool header();
  bool next(Phase& ph) override;
  const std::optional<ListingError>& error() const { return error_; }
  // The lines read so far.
  int lines() const { return lines_; }

private:
  struct Failed {};
  bool read();
  [[noreturn]] void fail(std::string what);
  bool blank() const { return text_.empty(); }
  // The first non-blank column of the line, 0 for a blank one.
  int indent() const { return line_.nonblank(); }
  void elements();
  void species();
  void phase(Phase& ph);
  void parameter(Phase& ph);
  void functions();
  // A piece of a right side: a range that begins ("298.15<T< 1728.00: +3")
  // or more of the expression of the one before.
  // Its texts are kept in `texts` (null: the assessment's own).
  void segment(std::string_view s, std::vector<Range>& out, Texts* texts);
  // The ranges in `out` are complete: each expression kept (the writer
  // reads them).
  void ended(std::vector<Range>& out, Texts* texts);
  std::string_view keep(std::string_view s) { return a_.keep(std::string(s)); }

  LineReader in_;
  Assessment& a_;
  Line line_;
  std::string_view text_; // the line without the blanks around it
  int lines_ = 0;
  bool ended_ = false;
  bool started_ = false;
  std::optional<ListingError> error_;
  // A phase's texts, and the expression being gathered over its lines.
  Texts phasetexts_;
  std::string gathered_;
  std::vector<std::string> exprs_;
  std::vector<Range> ranges_;
};

} // namespace vellum::assessment
