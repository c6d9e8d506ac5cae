/*
 * Turns raw input bytes into fixed-width lines. TextOnly passes on the bytes of an inner stream
 * buffer and throws at a NUL, LineReader cuts its chunk into lines, and Listing throws when a
 * needed line is missing. LineReader first tries to copy a line out of one window and otherwise
 * reads it piece by piece; both ways share pos_, len_ and tab_, but only the second refills the
 * chunk. Refills call the stream buffer directly, so an IoFailure thrown there reaches the caller
 * without becoming a stream state.
 */
#include "driver/base/listing.hpp"

#include <algorithm>
#include <cstring>

#include "driver/base/errors.hpp"

namespace vellum {

// The line is found and copied in one look at its bytes: the 96 after the
// read position, which the chunk storage holds (bytes past the filled part
// are read but never count).
inline bool LineReader::quick(Line& line) {
  constexpr std::size_t kWindow = 96;
  // The test is against the storage size, not len_, so the loads stay inside buf_ even where it is
  // only partly filled.
  if (pos_ >= len_ || pos_ + kWindow > buf_.size())
    return false;
  const char* const start = buf_.data() + pos_;
  const std::size_t avail = len_ - pos_;
#if VELLUM_SIMD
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
  // Line ends in bytes left over from an earlier chunk must not count: with avail 10, only bits 0
  // to 9 of lo survive. The cases are split because shifting a 64-bit value by 64 is undefined.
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
  // tab_ is kept across lines, so a stretch without tabs is searched once and not per line. A tab
  // beyond this line's end does not matter here.
  if (tab_ < pos_)
    findtab(pos_);
  if (tab_ < pos_ + end)
    return false;
  std::size_t n = end;
  if (n > 0 && start[n - 1] == '\r')
    --n;
  const std::size_t take = std::min<std::size_t>(n, kLineWidth);
  char* const d = line.data();
#if VELLUM_SIMD
  // The first `take` bytes kept, blanks after them.
  const __m128i keep = _mm_set1_epi8(static_cast<char>(take));
  __m128i at = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
#pragma GCC unroll 5
  // Five blocks fill the 80 columns; the sixth loaded block only helps find the line end. The
  // signed byte compare holds because neither take nor a column number exceeds 95.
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
  // pos_ moves only on success, so after any false return readslow starts at the same byte.
  pos_ += end + 1;
  return true;
}

void LineReader::findtab(std::size_t from) {
  const void* t = std::memchr(buf_.data() + from, '\t', len_ - from);
  tab_ = t ? static_cast<std::size_t>(static_cast<const char*>(t) - buf_.data()) : len_;
}

bool LineReader::read(Line& line) {
  return quick(line) || readslow(line);
}

// Feeds the pieces of the next line to `sink(ptr, n)`; drops a carriage
// return right before the line end.
template <class Sink> bool LineReader::next(Sink&& sink) {
  bool any = false;
  bool pendingcr = false; // a CR seen last, not yet passed on
  for (;;) {
    if (pos_ == len_) {
      std::streamsize n = sb_ ? sb_->sgetn(buf_.data(), static_cast<std::streamsize>(buf_.size())) : 0;
      pos_ = 0;
      len_ = n > 0 ? static_cast<std::size_t>(n) : 0;
      if (len_ == 0)
        return any;
      // The old tab_ was an offset into the previous chunk.
      findtab(0);
    }
    any = true;
    const char* start = buf_.data() + pos_;
    const void* nl = std::memchr(start, '\n', len_ - pos_);
    std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - buf_.data()) : len_;
    std::size_t n = end - pos_;
    if (n > 0) {
      // A CR that ended the previous piece turned out to be data, since more bytes of the line
      // follow it. If the next chunk starts with the line end instead, n is 0 and the CR is
      // dropped.
      if (pendingcr)
        sink("\r", 1);
      pendingcr = start[n - 1] == '\r';
      sink(start, pendingcr ? n - 1 : n);
    }
    pos_ = nl ? end + 1 : len_;
    if (nl)
      return true;
  }
}

bool LineReader::readslow(Line& line) {
  char* d = line.data();
  std::size_t filled = 0;
  bool got = next([&](const char* p, std::size_t n) {
    std::size_t take = std::min(n, kLineWidth - filled);
    if (take == 0)
      return;
    // Looking at `take` bytes is enough: each byte fills at least one column, so a later tab
    // cannot reach the buffer.
    if (!std::memchr(p, '\t', take)) {
      std::memcpy(d + filled, p, take);
      filled += take;
      return;
    }
    // A tab counts as blanks up to the next tab stop (columns 9, 17, ...).
    for (std::size_t i = 0; i < n && filled < kLineWidth; ++i) {
      if (p[i] != '\t') {
        d[filled++] = p[i];
        continue;
      }
      // With 3 columns filled the stop is 8, so the next character lands in column 9; `filled`
      // carries over between pieces, which keeps the stops right across chunks.
      const std::size_t stop = std::min<std::size_t>((filled / 8 + 1) * 8, kLineWidth);
      std::memset(d + filled, ' ', stop - filled);
      filled = stop;
    }
  });
  if (!got)
    return false;
  std::memset(d + filled, ' ', kLineWidth - filled);
  return true;
}

bool LineReader::readtext(std::string& text, std::size_t max) {
  text.clear();
  // The inner min keeps the unsigned subtraction from wrapping; text past `max` is still consumed.
  return next([&](const char* p, std::size_t n) { text.append(p, std::min(n, max - std::min(max, text.size()))); });
}

void TextOnly::look(const char* p, std::streamsize n) {
  if (!failure_.empty())
    throw IoFailure{failure_};
  const auto size = static_cast<std::size_t>(std::max<std::streamsize>(n, 0));
  if (const void* nul = std::memchr(p, '\0', size)) {
    failure_ = label_ + ": not a text file: a NUL byte at offset " +
               std::to_string(offset_ + static_cast<std::size_t>(static_cast<const char*>(nul) - p));
    throw IoFailure{failure_};
  }
  // Advances only past blocks without a NUL, so the reported offset counts from the start of the
  // input.
  offset_ += size;
}

TextOnly::int_type TextOnly::underflow() {
  if (gptr() < egptr())
    return traits_type::to_int_type(*gptr());
  if (!failure_.empty())
    throw IoFailure{failure_};
  const std::streamsize n = inner_ ? inner_->sgetn(one_.data(), static_cast<std::streamsize>(one_.size())) : 0;
  if (n <= 0)
    return traits_type::eof();
  // Checked before setg, so no byte of a failing block becomes readable.
  look(one_.data(), n);
  setg(one_.data(), one_.data(), one_.data() + n);
  return traits_type::to_int_type(one_[0]);
}

std::streamsize TextOnly::xsgetn(char* s, std::streamsize n) {
  // What underflow() took first, then the rest straight from the file.
  const std::streamsize held = std::min<std::streamsize>(n, egptr() - gptr());
  if (held > 0) {
    std::memcpy(s, gptr(), static_cast<std::size_t>(held));
    gbump(static_cast<int>(held));
  }
  if (held == n || !inner_)
    return held;
  if (!failure_.empty())
    throw IoFailure{failure_};
  const std::streamsize got = inner_->sgetn(s + held, n - held);
  // Only the new bytes are looked at; the held ones were already counted in underflow, and a
  // second look would shift the offset.
  if (got > 0)
    look(s + held, got);
  return held + std::max<std::streamsize>(got, 0);
}

void Listing::ended(int nlines) const {
  if (count_ == 0)
    throw IoFailure{name_ + ": the listing is empty"};
  throw IoFailure{name_ + ": unexpected end of the listing after line " + std::to_string(nlines)};
}

// Leaves the header line in `line`. If no line matches, need() throws at the end of the listing,
// so a return means the header was found.
void Listing::skipto(Line& line, int& nlines, std::string_view header, Reading* reading) {
  for (;;) {
    need(line, nlines);
    int p = 1;
    if (!eoline(line, p) && line.cols(2, 1 + static_cast<int>(header.size())) == header)
      return;
    if (reading)
      reading->skipped(line);
  }
}

} // namespace vellum
