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
#include <string>

#include "driver/base/reading.hpp"
#include "driver/base/text.hpp"

namespace vellum {

// A listing's or a database's bytes as they are read, each looked at once
// for a NUL byte, which no text holds: the first one met is an IoFailure
// ("x.dat: not a text file: a NUL byte at offset N", N counted from 0), and
// stays the reader's failure (a stream that reads through it takes the
// failure as its bad state).
class TextOnly : public std::streambuf {
public:
  TextOnly(std::streambuf* inner, std::string label) : inner_(inner), label_(std::move(label)) {}
  // The failure, once a NUL byte was met; empty before.
  const std::string& failure() const { return failure_; }

protected:
  int_type underflow() override;
  std::streamsize xsgetn(char* s, std::streamsize n) override;

private:
  // Counts the `n` bytes at `p` read; throws at a NUL byte among them.
  void look(const char* p, std::streamsize n);
  std::streambuf* inner_;
  std::string label_;
  std::string failure_;
  std::uint64_t offset_ = 0; // of the first byte not yet looked at
  std::array<char, 4096> one_{};
};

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
  // Returns false at the end of the input.
  bool read(Line& line);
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
    return true;
  }
  // A read at which a line is needed: the end of the listing is an IoFailure.
  void need(Line& line, int& nlines) {
    if (!next(line, nlines))
      ended(nlines);
  }
  // Reads up to the first non-blank line that holds `header` from column 2
  // on; the lines before it are skipped, whatever they hold (and told to
  // `reading`, when there is one).
  void skipto(Line& line, int& nlines, std::string_view header, Reading* reading = nullptr);
  // The number of lines read so far: where a stop is reported.
  int count() const { return count_; }
  const std::string& name() const { return name_; }

private:
  [[noreturn]] void ended(int nlines) const;
  LineReader reader_;
  std::string name_;
  int count_ = 0;
};

} // namespace vellum
