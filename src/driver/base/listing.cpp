#include "driver/base/listing.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "driver/base/errors.hpp"

namespace vellum {

void LineReader::findtab(std::size_t from) {
  const void* t = std::memchr(buf_.data() + from, '\t', len_ - from);
  tab_ = t ? static_cast<std::size_t>(static_cast<const char*>(t) - buf_.data()) : len_;
}

// Feeds the pieces of the next line to `sink(ptr, n)`; drops a carriage
// return right before the line end.
const char* LineReader::findend(std::size_t from) const {
  // Most lines end within a few sixteen-byte steps; the chunk storage past
  // its filled part may be read but never counts.
  std::size_t i = from;
  for (int step = 0; step < 8 && i < len_ && i + 16 <= buf_.size(); ++step, i += 16)
    if (const unsigned m = match16(buf_.data() + i, '\n')) {
      const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(m));
      return at < len_ ? buf_.data() + at : nullptr;
    }
  if (i >= len_)
    return nullptr;
  return static_cast<const char*>(std::memchr(buf_.data() + i, '\n', len_ - i));
}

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
    const char* nl = findend(pos_);
    std::size_t end = nl ? static_cast<std::size_t>(nl - buf_.data()) : len_;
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

bool LineReader::read(Line& line) {
  char* d = line.data();
  // The common line: whole in the buffer, without a tab. It is copied as
  // 80 columns at once and blank-filled after its end.
  if (pos_ < len_) {
    const char* start = buf_.data() + pos_;
    if (const char* nl = findend(pos_)) {
      const std::size_t end = static_cast<std::size_t>(nl - buf_.data());
      if (tab_ < pos_)
        findtab(pos_);
      if (tab_ > end && pos_ + kLineWidth <= buf_.size()) {
        std::size_t n = end - pos_;
        if (n > 0 && start[n - 1] == '\r')
          --n;
        line.assignfrom(start, std::min<std::size_t>(n, kLineWidth));
        pos_ = end + 1;
        return true;
      }
    }
  }
  std::size_t filled = 0;
  bool got = next([&](const char* p, std::size_t n) {
    std::size_t take = std::min(n, kLineWidth - filled);
    if (take == 0)
      return;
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
  return next([&](const char* p, std::size_t n) { text.append(p, std::min(n, max - std::min(max, text.size()))); });
}

bool Listing::next(Line& line, int& nlines) {
  if (!reader_.read(line))
    return false;
  ++nlines;
  ++count_;
  return true;
}

void Listing::need(Line& line, int& nlines) {
  if (!next(line, nlines))
    throw IoFailure{name_ + ": unexpected end of the listing after line " + std::to_string(nlines)};
}

void Listing::skipto(Line& line, int& nlines, std::string_view header) {
  for (;;) {
    need(line, nlines);
    int p = 1;
    if (!eoline(line, p) && line.cols(2, 1 + static_cast<int>(header.size())) == header)
      return;
  }
}

} // namespace vellum
