#include "driver/base/listing.hpp"

#include <algorithm>
#include <cstring>

#include "driver/base/errors.hpp"

namespace vellum {

void LineReader::findtab(std::size_t from) {
  const void* t = std::memchr(buf_.data() + from, '\t', len_ - from);
  tab_ = t ? static_cast<std::size_t>(static_cast<const char*>(t) - buf_.data()) : len_;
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

void Listing::ended(int nlines) const {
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
