#include "base/textonly.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "base/errors.hpp"
#include "base/text.hpp"

namespace vellum {

namespace {

// The bytes among the sixteen at `p` that are NUL or from 0x80 up, as bits
// (bit 0 for p[0]): those a text's plain run ends at.
inline unsigned special16(const char* p) {
#if VELLUM_SIMD
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<unsigned>(_mm_movemask_epi8(v) | _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
#else
  unsigned bits = 0;
  for (unsigned i = 0; i < 16; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    bits |= static_cast<unsigned>(c == 0 || c >= 0x80) << i;
  }
  return bits;
#endif
}

// Whether any of the 64 bytes at `p` is NUL or from 0x80 up; the plain
// build asks special16 of each sixteen.
inline bool special64(const char* p) {
#if VELLUM_SIMD
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
  const __m128i high = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
  const __m128i z = _mm_setzero_si128();
  const __m128i nul = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, z), _mm_cmpeq_epi8(b, z)),
                                   _mm_or_si128(_mm_cmpeq_epi8(c, z), _mm_cmpeq_epi8(d, z)));
  return _mm_movemask_epi8(_mm_or_si128(high, nul)) != 0;
#else
  return (special16(p) | special16(p + 16) | special16(p + 32) | special16(p + 48)) != 0;
#endif
}

// The bits set in `m`, one at a time: a few line ends among sixteen bytes
// (the machine's population count is no baseline instruction).
inline unsigned bitcount(unsigned m) {
  unsigned n = 0;
  for (; m; m &= m - 1)
    ++n;
  return n;
}

// The line ends among the 64 bytes at `p`.
inline unsigned newlines64(const char* p) {
#if VELLUM_SIMD
  // Each match is 0xFF, minus one: subtracted, it counts one in its lane;
  // the lanes summed by the sum of absolute differences from zero.
  const __m128i nl = _mm_set1_epi8('\n');
  __m128i count = _mm_setzero_si128();
  for (int k = 0; k < 4; ++k)
    count = _mm_sub_epi8(count, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k)), nl));
  const __m128i sums = _mm_sad_epu8(count, _mm_setzero_si128());
  return static_cast<unsigned>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
#else
  return bitcount(match16(p, '\n')) + bitcount(match16(p + 16, '\n')) + bitcount(match16(p + 32, '\n')) +
         bitcount(match16(p + 48, '\n'));
#endif
}

// The characters of Windows-1252 from 0x80 to 0x9F; the five the code page
// leaves undefined keep their own number.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

std::size_t windows1252(unsigned char byte, char* to) {
  const char32_t cp = byte < 0xA0 ? kHigh[byte - 0x80] : byte;
  if (cp < 0x800) {
    to[0] = static_cast<char>(0xC0 | (cp >> 6));
    to[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  to[0] = static_cast<char>(0xE0 | (cp >> 12));
  to[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  to[2] = static_cast<char>(0x80 | (cp & 0x3F));
  return 3;
}

TextOnly::TextOnly(std::streambuf* inner, std::string label)
    : inner_(inner), label_(std::move(label)), raw_(kChunk + carry_.size()), text_(kRoom) {}

std::optional<Report> TextOnly::nuls() const {
  if (nulcount_ == 0)
    return std::nullopt;
  std::string text =
      "a NUL byte at line " + std::to_string(nulline_) + ", column " + std::to_string(nulcolumn_) + ", read as a blank";
  if (nulcount_ > 1)
    text += "; " + std::to_string(nulcount_ - 1) + " more after it, read so too, the last at line " +
            std::to_string(nullast_);
  return Report{static_cast<int>(std::min<std::uint64_t>(nulline_, INT32_MAX)), std::move(text), true};
}

std::vector<Report> TextOnly::notes() const {
  std::vector<Report> all;
  if (encoding_)
    all.push_back(*encoding_);
  if (const auto n = nuls()) {
    if (!all.empty() && all.front().line > n->line)
      all.insert(all.begin(), *n);
    else
      all.push_back(*n);
  }
  return all;
}

void TextOnly::fail() const {
  throw IoFailure{failure_};
}

std::uint64_t TextOnly::column(const char* to, std::size_t w) const {
  const void* nl = w ? memrchr(to, '\n', w) : nullptr;
  if (!nl)
    return before_ + utf8length({to, w}) + 1;
  const auto start = static_cast<std::size_t>(static_cast<const char*>(nl) - to) + 1;
  return utf8length({to + start, w - start}) + 1;
}

void TextOnly::nul(std::uint64_t at, const char* to, std::size_t w) {
  const std::uint64_t line = lines_ + 1;
  if (at < kBinaryWindow) {
    failure_ = label_ + ": not a text file: a NUL byte at line " + std::to_string(line) + ", column " +
               std::to_string(column(to, w));
    fail();
  }
  if (nulcount_++ == 0) {
    nulline_ = line;
    nulcolumn_ = column(to, w);
  }
  nullast_ = line;
}

std::size_t TextOnly::plainrun(const char* p, std::size_t n) {
  // Sixty-four bytes at a time while none is special (most of a text),
  // then sixteen, then one.
  std::size_t i = 0;
  for (; i + 64 <= n && !special64(p + i); i += 64)
    lines_ += newlines64(p + i);
  for (; i + 16 <= n; i += 16) {
    if (const unsigned special = special16(p + i)) {
      const auto run = static_cast<unsigned>(std::countr_zero(special));
      lines_ += bitcount(match16(p + i, '\n') & ((1u << run) - 1));
      return i + run;
    }
    lines_ += bitcount(match16(p + i, '\n'));
  }
  for (; i < n; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    if (c == 0 || c >= 0x80)
      break;
    lines_ += c == '\n';
  }
  return i;
}

std::size_t TextOnly::transcode(const char* in, std::size_t len, bool last, char* to, std::size_t w) {
  const std::uint64_t base = read_ - len; // the file offset of in[0]
  std::size_t i = 0;
  while (i < len) {
    const std::size_t run = plainrun(in + i, len - i);
    std::memcpy(to + w, in + i, run);
    i += run;
    w += run;
    if (i == len)
      break;
    const auto c = static_cast<unsigned char>(in[i]);
    if (c == 0) {
      nul(base + i, to, w);
      to[w++] = ' ';
      ++i;
      continue;
    }
    if (!windows_) {
      const std::size_t n = utf8sequence(reinterpret_cast<const unsigned char*>(in + i), len - i);
      if (n == kCut && !last) {
        ncarry_ = len - i;
        std::memcpy(carry_.data(), in + i, ncarry_);
        break;
      }
      if (n != kCut && n != 0) {
        std::memcpy(to + w, in + i, n);
        i += n;
        w += n;
        continue;
      }
      windows_ = true;
      const std::uint64_t line = lines_ + 1;
      encoding_ = Report{static_cast<int>(std::min<std::uint64_t>(line, INT32_MAX)),
                         "read as Windows-1252, not UTF-8 (first at line " + std::to_string(line) + ")", true};
    }
    w += windows1252(c, to + w);
    ++i;
  }
  // The characters of the line the text ends in, for a column in a later
  // chunk.
  before_ = column(to, w) - 1;
  return w;
}

std::size_t TextOnly::produce(char* to) {
  while (!ended_) {
    if (ncarry_ == 0) {
      // Read where the text goes: it stands as it is read up to its first
      // special byte, and the rest of the chunk, mostly none, is
      // transcoded after it.
      const std::streamsize got = inner_ ? inner_->sgetn(to, static_cast<std::streamsize>(kChunk)) : 0;
      const std::size_t fresh = got > 0 ? static_cast<std::size_t>(got) : 0;
      read_ += fresh;
      ended_ = fresh == 0;
      const std::size_t plain = plainrun(to, fresh);
      if (plain == fresh) {
        before_ = column(to, fresh) - 1;
        if (fresh > 0)
          return fresh;
        continue;
      }
      std::memcpy(raw_.data(), to + plain, fresh - plain);
      if (const std::size_t w = transcode(raw_.data(), fresh - plain, ended_, to, plain); w > 0)
        return w;
      continue;
    }
    std::memcpy(raw_.data(), carry_.data(), ncarry_);
    const std::size_t carried = ncarry_;
    ncarry_ = 0;
    const std::streamsize got = inner_ ? inner_->sgetn(raw_.data() + carried, static_cast<std::streamsize>(kChunk)) : 0;
    const std::size_t fresh = got > 0 ? static_cast<std::size_t>(got) : 0;
    read_ += fresh;
    ended_ = fresh == 0;
    if (const std::size_t w = transcode(raw_.data(), carried + fresh, ended_, to); w > 0)
      return w;
  }
  return 0;
}

TextOnly::int_type TextOnly::underflow() {
  if (gptr() < egptr())
    return traits_type::to_int_type(*gptr());
  if (!failure_.empty())
    fail();
  const std::size_t n = produce(text_.data());
  if (n == 0)
    return traits_type::eof();
  setg(text_.data(), text_.data(), text_.data() + n);
  return traits_type::to_int_type(text_[0]);
}

std::streamsize TextOnly::xsgetn(char* s, std::streamsize n) {
  std::streamsize got = 0;
  while (got < n) {
    // What is held first, then the text of whole chunks straight into
    // the reader's room, while it holds one.
    if (gptr() < egptr()) {
      const std::streamsize held = std::min<std::streamsize>(n - got, egptr() - gptr());
      std::memcpy(s + got, gptr(), static_cast<std::size_t>(held));
      gbump(static_cast<int>(held));
      got += held;
      continue;
    }
    if (!failure_.empty())
      fail();
    if (static_cast<std::size_t>(n - got) >= kRoom) {
      const std::size_t w = produce(s + got);
      if (w == 0)
        break;
      got += static_cast<std::streamsize>(w);
    } else if (traits_type::eq_int_type(underflow(), traits_type::eof())) {
      break;
    }
  }
  return got;
}

} // namespace vellum
