// A listing's or a database's bytes as the UTF-8 text every reader takes.
// Valid UTF-8 passes as it stands (a byte-order mark too: the database's
// reading drops it). From the first byte that does not begin a valid UTF-8
// sequence on, the file is taken as Windows-1252, the code page that
// public databases are written in when they are not UTF-8: each byte from
// 0x80 up becomes the UTF-8 of its character (the five bytes the code page
// leaves undefined become the control characters of the same number). A
// NUL byte in the first kBinaryWindow bytes makes the file binary, as git
// and grep take it: an IoFailure ("x.dat: not a text file: a NUL byte at
// line N, column M") that stays the reader's failure (a stream that reads
// through it takes the failure as its bad state). A NUL byte further on is
// read as a blank. Each of the two is told once, as a note. One forward
// pass through a fixed chunk buffer: memory stays constant.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

#include "base/report.hpp"

namespace vellum {

class TextOnly : public std::streambuf {
public:
  // A NUL byte among this many first bytes makes the file binary.
  static constexpr std::uint64_t kBinaryWindow = 8000;
  // The file is read in chunks of this size.
  static constexpr std::size_t kChunk = std::size_t{1} << 14;

  TextOnly(std::streambuf* inner, std::string label);
  // The failure, once a NUL byte was met within the first bytes; empty
  // before.
  const std::string& failure() const { return failure_; }
  // The note that the file is read as Windows-1252, at the line of its
  // first byte that is not UTF-8; none for a file read whole as UTF-8 (so
  // far).
  const std::optional<Report>& encoding() const { return encoding_; }
  // The note on the NUL bytes read as blanks: the first one's line and
  // column, and how many more there were; none without.
  std::optional<Report> nuls() const;
  // Both notes, in the order of their lines: complete once the file was
  // read to its end.
  std::vector<Report> notes() const;

protected:
  int_type underflow() override;
  std::streamsize xsgetn(char* s, std::streamsize n) override;

private:
  // Room for the text of one chunk and the bytes carried into it: a byte
  // becomes at most three, and a block copy writes up to 16 bytes ahead.
  static constexpr std::size_t kRoom = 3 * (kChunk + 4) + 16;
  // Reads the next chunk of the file and writes its text at `to` (kRoom
  // bytes); 0 only at the end of the file.
  std::size_t produce(char* to);
  // The bytes at `p` (of `n`) before the first NUL or byte from 0x80 up,
  // their line ends counted.
  std::size_t plainrun(const char* p, std::size_t n);
  // The text of the `len` bytes at `in` (the last ones of the file when
  // `last`), written at `to` from `w` on (what stands before it is the
  // chunk's text so far); the bytes of a sequence cut at the end are
  // carried into the next chunk. Returns where the text ends.
  std::size_t transcode(const char* in, std::size_t len, bool last, char* to, std::size_t w = 0);
  // A NUL byte at input offset `at`, at `w` of the text written at `to`.
  void nul(std::uint64_t at, const char* to, std::size_t w);
  // The column of the text's position `w` (of the text written at `to` in
  // this chunk) in the line it stands in.
  std::uint64_t column(const char* to, std::size_t w) const;
  [[noreturn]] void fail() const;

  std::streambuf* inner_;
  std::string label_;
  std::string failure_;
  std::optional<Report> encoding_;
  bool windows_ = false;   // taken as Windows-1252 from here on
  bool ended_ = false;     // the file was read to its end
  std::uint64_t read_ = 0; // bytes taken from the file so far
  std::array<char, 4> carry_{};
  std::size_t ncarry_ = 0;
  // Where the text stands: its line ends so far, and the characters of
  // the line it is in that earlier chunks wrote.
  std::uint64_t lines_ = 0;
  std::uint64_t before_ = 0;
  // The NUL bytes read as blanks: the first one's place, their count and
  // the last one's line.
  std::uint64_t nulline_ = 0, nulcolumn_ = 0, nulcount_ = 0, nullast_ = 0;
  std::vector<char> raw_;
  std::vector<char> text_;
};

// The UTF-8 of a Windows-1252 byte from 0x80 up, written at `to`; its
// length (2 or 3).
std::size_t windows1252(unsigned char byte, char* to);

} // namespace vellum
