#include "base/listing.hpp"

#include <algorithm>
#include <cstring>

#include "base/errors.hpp"

namespace vellum {

// The line is found and copied in one look at its bytes: the 96 after the
// read position, which the chunk storage holds (bytes past the filled part
// are read but never count).
inline bool LineReader::quick(Line& line) {
  constexpr std::size_t kWindow = 96;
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
  const std::size_t take = n > kLineWidth ? cut(start, n) : n;
  char* const d = line.data();
#if VELLUM_SIMD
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

void LineReader::findtab(std::size_t from) {
  const void* t = std::memchr(buf_.data() + from, '\t', len_ - from);
  tab_ = t ? static_cast<std::size_t>(static_cast<const char*>(t) - buf_.data()) : len_;
}

namespace {

// A byte that continues a UTF-8 sequence, and one that begins a sequence
// of several bytes.
bool continues(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
bool begins(char c) {
  return static_cast<unsigned char>(c) >= 0xC0;
}

// Of the `n` bytes kept of a line at `d`, those before a character that the
// next byte, `next`, would continue: that character is not kept.
std::size_t whole(const char* d, std::size_t n, char next) {
  if (!continues(next))
    return n;
  std::size_t t = n;
  while (t > 0 && n - t < 3 && continues(d[t - 1]))
    --t;
  return t > 0 && begins(d[t - 1]) ? t - 1 : n;
}

bool blanks(const char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != ' ' && p[i] != '\t')
      return false;
  return true;
}

} // namespace

void LineReader::lost() {
  if (pastlines_++ == 0)
    firstpast_ = lines_;
}

std::size_t LineReader::cut(const char* p, std::size_t n) {
  const std::size_t take = whole(p, kLineWidth, p[kLineWidth]);
  if (take < kLineWidth || !blanks(p + kLineWidth, n - kLineWidth))
    lost();
  return take;
}

bool LineReader::read(Line& line) {
  ++lines_;
  if (quick(line) || readslow(line))
    return true;
  --lines_;
  return false;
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
      findtab(0);
    }
    any = true;
    const char* start = buf_.data() + pos_;
    const void* nl = std::memchr(start, '\n', len_ - pos_);
    std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - buf_.data()) : len_;
    std::size_t n = end - pos_;
    if (n > 0) {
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
  bool over = false; // bytes came after column 80
  char first = ' ';  // the first of them
  bool past = false; // text among them
  const auto beyond = [&](const char* p, std::size_t n) {
    if (n == 0)
      return;
    if (!over)
      first = p[0];
    over = true;
    past = past || !blanks(p, n);
  };
  bool got = next([&](const char* p, std::size_t n) {
    std::size_t take = std::min(n, kLineWidth - filled);
    if (!std::memchr(p, '\t', take)) {
      std::memcpy(d + filled, p, take);
      filled += take;
      beyond(p + take, n - take);
      return;
    }
    // A tab counts as blanks up to the next tab stop (columns 9, 17, ...).
    std::size_t i = 0;
    for (; i < n && filled < kLineWidth; ++i) {
      if (p[i] != '\t') {
        d[filled++] = p[i];
        continue;
      }
      const std::size_t stop = std::min<std::size_t>((filled / 8 + 1) * 8, kLineWidth);
      std::memset(d + filled, ' ', stop - filled);
      filled = stop;
    }
    beyond(p + i, n - i);
  });
  if (!got)
    return false;
  if (over) {
    const std::size_t kept = whole(d, filled, first);
    if (past || kept < filled)
      lost();
    filled = kept;
  }
  std::memset(d + filled, ' ', kLineWidth - filled);
  return true;
}

bool LineReader::readtext(std::string& text, std::size_t max) {
  text.clear();
  return next([&](const char* p, std::size_t n) { text.append(p, std::min(n, max - std::min(max, text.size()))); });
}

namespace {

// A line that reads as a command of a TDB database, which no listing
// holds: its first word a command's name (or its first four letters or
// more), its text ended by the command's "!".
bool tdbcommand(const Line& line) {
  static constexpr std::string_view kCommands[] = {"ELEMENT",  "SPECIES",   "PHASE",          "CONSTITUENT",
                                                   "FUNCTION", "PARAMETER", "TYPE_DEFINITION"};
  const std::string_view text = line.text();
  if (text.empty() || text.back() != '!')
    return false;
  const std::string word = upcased(text.substr(0, text.find(' ')));
  return std::any_of(std::begin(kCommands), std::end(kCommands), [&](std::string_view c) {
    return word.size() >= std::min<std::size_t>(4, c.size()) && c.starts_with(word);
  });
}

} // namespace

void Listing::looked(const Line& line) {
  tdb_ = tdbcommand(line);
}

Stop Listing::notlisting() {
  return {"this is a TDB database, not a listing", true};
}

void Listing::ended(int nlines) const {
  if (count_ == 0)
    throw IoFailure{name_ + ": the listing is empty"};
  if (tdb_)
    throw notlisting();
  throw IoFailure{name_ + ": unexpected end of the listing after line " + std::to_string(nlines)};
}

std::optional<Report> Listing::pastnote() const {
  const int n = reader_.pastlines();
  if (n == 0)
    return std::nullopt;
  return Report{reader_.firstpast(),
                "text past column 80 is not read (first at line " + std::to_string(reader_.firstpast()) + "; " +
                    std::to_string(n) + (n == 1 ? " line)" : " lines)"),
                true};
}

void Listing::skipto(Line& line, int& nlines, std::string_view header, Reading& reading) {
  for (;;) {
    need(line, nlines);
    if (!tdb_)
      looked(line);
    int p = 1;
    if (!eoline(line, p) && line.cols(2, 1 + static_cast<int>(header.size())) == header)
      return;
    reading.skipped(line);
  }
}

} // namespace vellum
