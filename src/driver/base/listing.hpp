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

#include "driver/base/text.hpp"

namespace vellum {

// Reads one line of `in` into `line`: columns past 80 are dropped (the whole
// line is still consumed), shorter lines are blank-filled, a tab counts as
// blanks up to the next tab stop (columns 9, 17, ...), and a carriage return
// right before the line end belongs to the line end. Returns false at
// the end of the input.
class LineReader {
public:
  // The input is read in chunks of this size.
  static constexpr std::size_t kChunk = 1 << 18;
  explicit LineReader(std::istream& in) : sb_(in.rdbuf()) {}
  bool read(Line& line) { return quick(line) || readslow(line); }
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

// The line is found and copied in one look at its bytes: the 96 after the
// read position, which the chunk storage holds (bytes past the filled part
// are read but never count).
inline bool LineReader::quick(Line& line) {
  constexpr std::size_t kWindow = 96;
  if (pos_ >= len_ || pos_ + kWindow > buf_.size())
    return false;
  const char* const start = buf_.data() + pos_;
  const std::size_t avail = len_ - pos_;
#if defined(__SSE2__)
  __m128i v[kWindow / 16];
  std::uint64_t lo = 0, hi = 0; // line ends among bytes 0-63 and 64-95
#pragma GCC unroll 6
  for (std::size_t k = 0; k < kWindow / 16; ++k) {
    v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(start + 16 * k));
    const auto m = static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v[k], _mm_set1_epi8('\n'))));
    if (k < 4)
      lo |= m << (16 * k);
    else
      hi |= m << (16 * (k - 4));
  }
  if (avail < 64) {
    lo &= (std::uint64_t{1} << avail) - 1;
    hi = 0;
  } else if (avail < kWindow) {
    hi &= (std::uint64_t{1} << (avail - 64)) - 1;
  }
  if (lo == 0 && hi == 0)
    return false;
  const std::size_t end =
      lo ? static_cast<std::size_t>(std::countr_zero(lo)) : 64 + static_cast<std::size_t>(std::countr_zero(hi));
#else
  const void* nl = std::memchr(start, '\n', std::min(avail, kWindow));
  if (!nl)
    return false;
  const auto end = static_cast<std::size_t>(static_cast<const char*>(nl) - start);
#endif
  if (tab_ < pos_)
    findtab(pos_);
  if (tab_ < pos_ + end)
    return false;
  std::size_t n = end;
  if (n > 0 && start[n - 1] == '\r')
    --n;
  const std::size_t take = std::min<std::size_t>(n, kLineWidth);
  char* const d = line.data();
#if defined(__SSE2__)
  // The first `take` bytes kept, blanks after them.
  const __m128i keep = _mm_set1_epi8(static_cast<char>(take));
  __m128i at = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
#pragma GCC unroll 5
  for (std::size_t k = 0; k < kLineWidth / 16; ++k) {
    const __m128i in = _mm_cmplt_epi8(at, keep);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * k),
                     _mm_or_si128(_mm_and_si128(in, v[k]), _mm_andnot_si128(in, _mm_set1_epi8(' '))));
    at = _mm_add_epi8(at, _mm_set1_epi8(16));
  }
#else
  std::memcpy(d, start, take);
  std::memset(d + take, ' ', kLineWidth - take);
#endif
  pos_ += end + 1;
  return true;
}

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
  // on; the lines before it are skipped, whatever they hold.
  void skipto(Line& line, int& nlines, std::string_view header);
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
