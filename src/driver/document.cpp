/*
 * Sends each record to the stream and tests the stream straight after, so that a failure throws at
 * the record that met it.
 */
#include "driver/document.hpp"

#include "driver/errors.hpp"

namespace vellum {

void Document::record(std::string_view text) {
  out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  out_.put('\n');
  check();
}

void Document::record(const OutLine& line) {
  std::string_view t = line.text();
  out_.write(t.data(), static_cast<std::streamsize>(t.size()));
  out_.write(" \n", 2);
  check();
}

void Document::listrec(std::string_view text) {
  out_.put(' ');
  record(text);
}

void Document::finish() {
  // Buffered text may fail only when flushed, so the test follows the flush.
  out_.flush();
  check();
}

void Document::check() {
  if (!out_)
    throw IoFailure{name_ + ": cannot write the document"};
}

} // namespace vellum
