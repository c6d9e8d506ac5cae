#include "driver/base/textonly.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "driver/base/errors.hpp"
#include "driver/base/text.hpp"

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

// The characters of UTF-8 text: its bytes that do not continue a
// sequence.
std::uint64_t characters(const char* p, std::size_t n) {
  std::uint64_t count = 0;
  for (std::size_t i = 0; i < n; ++i)
    count += (static_cast<unsigned char>(p[i]) & 0xC0) != 0x80;
  return count;
}

// The characters of Windows-1252 from 0x80 to 0x9F; the five the code page
// leaves undefined keep their own number.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

std::size_t utf8sequence(const unsigned char* p, std::size_t avail) {
  const unsigned char c = p[0];
  std::size_t need = 0;
  // The range of the second byte, narrower after the leads that would
  // begin an overlong form, a surrogate or a code point past U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 3;
    lo = c == 0xE0 ? 0xA0 : 0x80;
    hi = c == 0xED ? 0x9F : 0xBF;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 4;
    lo = c == 0xF0 ? 0x90 : 0x80;
    hi = c == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < need; ++k) {
    if (k >= avail)
      return kCut;
    const unsigned char b = p[k];
    if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF))
      return 0;
  }
  return need;
}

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
  if (linestart_ == std::string::npos)
    return before_ + characters(to, w) + 1;
  return characters(to + linestart_, w - linestart_) + 1;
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

std::size_t TextOnly::transcode(const char* in, std::size_t len, bool last, char* to) {
  const std::uint64_t base = read_ - len; // the file offset of in[0]
  std::size_t i = 0, w = 0;
  linestart_ = std::string::npos;
  const auto ends = [&](unsigned bits, std::size_t at) { // line ends among 16 bytes written at `at`
    if (bits == 0)
      return;
    lines_ += static_cast<unsigned>(std::popcount(bits));
    linestart_ = at + 32 - static_cast<std::size_t>(std::countl_zero(bits)); // after the last one
  };
  while (i < len) {
    // Sixteen bytes at a time, up to the first NUL or byte from 0x80 up.
    while (i + 16 <= len) {
      const unsigned special = special16(in + i);
      const unsigned run = special ? static_cast<unsigned>(std::countr_zero(special)) : 16;
      std::memcpy(to + w, in + i, 16);
      ends(match16(in + i, '\n') & ((1u << run) - 1), w);
      i += run;
      w += run;
      if (special)
        break;
    }
    if (i == len)
      break;
    const auto c = static_cast<unsigned char>(in[i]);
    if (c != 0 && c < 0x80) {
      to[w++] = static_cast<char>(c);
      if (c == '\n') {
        ++lines_;
        linestart_ = w;
      }
      ++i;
      continue;
    }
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
  before_ = linestart_ == std::string::npos ? before_ + characters(to, w) : characters(to + linestart_, w - linestart_);
  return w;
}

std::size_t TextOnly::produce(char* to) {
  while (!ended_) {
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
