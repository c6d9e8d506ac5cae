// Sequential reading of the listing into the 80-column line buffer. One
// forward pass through a fixed chunk buffer: memory stays constant whatever
// the length of the listing or of one of its lines.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <istream>
#include <optional>
#include <string>

#include "base/errors.hpp"
#include "base/reading.hpp"
#include "base/report.hpp"
#include "base/text.hpp"

namespace vellum {

// The lines of an input, read through a fixed chunk buffer.
class LineReader {
public:
  // The input is read in chunks of this size.
  static constexpr std::size_t kChunk = 1 << 18;
  explicit LineReader(std::istream& in) : sb_(in.rdbuf()) {}
  // Reads one line of the input into `line`: columns past 80 are dropped
  // (the whole line is still consumed), shorter lines are blank-filled, a
  // tab counts as blanks up to the next tab stop (columns 9, 17, ...), and
  // a carriage return right before the line end belongs to the line end.
  // A column is a byte; a character of several bytes (UTF-8) that column
  // 80 would cut is dropped whole, with what follows it. Returns false at
  // the end of the input.
  bool read(Line& line);
  // The lines read so far, and those of them that had text (anything but
  // blanks and tabs) past column 80, which is not read; the first of these.
  int lines() const { return lines_; }
  int pastlines() const { return pastlines_; }
  int firstpast() const { return firstpast_; }
  // Reads one whole line as text (for short files such as phnames.lis); the
  // same line-end rules, at most `max` characters kept.
  bool readtext(std::string& text, std::size_t max);

private:
  // The common line: whole in the buffer within its first 96 bytes, without
  // a tab. False, having read nothing, for any other.
  bool quick(Line& line);
  // Any line: across chunks, with tabs, of any length.
  bool readslow(Line& line);
  template <class Sink> bool next(Sink&& sink);
  // Sets tab_ to the first tab in the buffer at or after `from`.
  void findtab(std::size_t from);
  // How many of the `n` bytes of a line at `p`, more than 80, are kept:
  // 80, or fewer where column 80 would cut a character. Counts the line
  // when it loses text.
  std::size_t cut(const char* p, std::size_t n);
  // The line just read lost text past column 80.
  void lost();
  int lines_ = 0;
  int pastlines_ = 0;
  int firstpast_ = 0;
  std::streambuf* sb_;
  std::array<char, kChunk> buf_{};
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  // Where the next tab in the buffer stands (len_ when there is none); read
  // anew once the reading has passed it.
  std::size_t tab_ = 0;
};

// The listing of a run: counts and names its reads.
class Listing {
public:
  Listing(std::istream& in, std::string name) : reader_(in), name_(std::move(name)) {}

  // A read at which the listing may end: false at its end.
  bool next(Line& line, int& nlines) {
    if (!reader_.read(line))
      return false;
    ++nlines;
    ++count_;
    if (count_ <= kLookedAt && !tdb_)
      looked(line);
    return true;
  }
  // A read at which a line is needed: the end of the listing is an IoFailure.
  void need(Line& line, int& nlines) {
    if (!next(line, nlines))
      ended(nlines);
  }
  // Reads up to the first non-blank line that holds `header` from column 2
  // on; the lines before it are skipped, whatever they hold, and told to
  // `reading`.
  void skipto(Line& line, int& nlines, std::string_view header, Reading& reading = noreading());
  // The number of lines read so far: where a stop is reported.
  int count() const { return count_; }
  const std::string& name() const { return name_; }
  // Whether one of the first lines or one before a section's header read
  // as a database's command: a stop of its reading then says that the file
  // is a database, and the end of the listing too.
  bool database() const { return tdb_; }
  static Stop notlisting();
  // The note on the lines whose text past column 80 was not read, once any
  // was met: the first such line and their count.
  std::optional<Report> pastnote() const;

private:
  [[noreturn]] void ended(int nlines) const;
  // The first lines, and those passed over before a section's header, are
  // looked at for a database's commands.
  static constexpr int kLookedAt = 1000;
  void looked(const Line& line);
  LineReader reader_;
  std::string name_;
  int count_ = 0;
  // A line read as a database's command: a listing whose reading stops or
  // ends early is a database.
  bool tdb_ = false;
};

} // namespace vellum
