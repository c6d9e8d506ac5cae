// The one writer of the document. Every line reaches the document through it,
// as a formatted record (the text exactly) or a list-style record (one blank,
// then the items). A failed write becomes an IoFailure at once.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "driver/outline.hpp"

namespace vellum {

class Document {
public:
  Document(std::ostream& out, std::string name) : out_(out), name_(std::move(name)) {}

  // A formatted record: the text as it stands, then a line end.
  void record(std::string_view text);
  // The output line written through its fill position: its text and the free
  // column after it, a blank.
  void record(const OutLine& line);
  // A list-style record with one text item.
  void listrec(std::string_view text);

  // Flushes and checks the stream; called once the run has written all.
  void finish();

private:
  void check();
  std::ostream& out_;
  std::string name_;
};

} // namespace vellum
