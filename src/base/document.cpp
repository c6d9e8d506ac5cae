/*
 * Moves records from the fixed buffer to the stream's own buffer in blocks, past the stream's
 * formatting; a short write sets badbit and throws IoFailure.
 */
#include "base/document.hpp"

#include <cstring>

#include "base/errors.hpp"

namespace vellum {

// Writes to the stream buffer directly rather than through drain(), whose IoFailure must not leave
// a destructor.
Document::~Document() {
  if (len_ > 0 && out_)
    out_.rdbuf()->sputn(buf_.data(), static_cast<std::streamsize>(len_));
  out_.flush();
}

void Document::putslow(std::string_view text) {
  if (holding_) {
    held_ += text;
    return;
  }
  while (!text.empty()) {
    if (len_ == buf_.size())
      drain();
    std::size_t n = std::min(text.size(), buf_.size() - len_);
    std::memcpy(buf_.data() + len_, text.data(), n);
    len_ += n;
    text.remove_prefix(n);
  }
}

void Document::release(std::string_view before) {
  // Cleared first, or `before` and the held text would be appended to held_ again.
  holding_ = false;
  if (!before.empty())
    exact(before);
  put(held_);
  held_.clear();
}

void Document::drain() {
  const auto n = static_cast<std::streamsize>(len_);
  // Emptied before the write, so that after a failure the destructor does not send the same block
  // again.
  len_ = 0;
  if (muted_)
    return;
  std::streambuf* sb = out_.rdbuf();
  if (!out_ || !sb || sb->sputn(buf_.data(), n) != n) {
    out_.setstate(std::ios::badbit);
    throw IoFailure{name_ + ": cannot write the document"};
  }
}

void Document::include(std::istream& in) {
  std::streambuf* sb = in.rdbuf();
  if (!sb)
    throw IoFailure{name_ + ": cannot read back the document's tables"};
  for (;;) {
    if (len_ == buf_.size())
      drain();
    const std::streamsize got = sb->sgetn(buf_.data() + len_, static_cast<std::streamsize>(buf_.size() - len_));
    if (got <= 0)
      break;
    len_ += static_cast<std::size_t>(got);
  }
}

void Document::finish() {
  drain();
  out_.flush();
  if (!out_)
    throw IoFailure{name_ + ": cannot write the document"};
}

} // namespace vellum
