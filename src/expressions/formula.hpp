// An expression read for what it refers to: whether it is one, and the
// functions it uses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellum::expressions {

class Formula {
public:
  // Reads one expression; what was read before is gone. Its names are
  // views of the formula's own text, valid until the next read.
  // `compacted`: the source holds nothing the grammar drops.
  void read(std::string_view source, bool compacted = false);

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  // The functions it references, in order of first appearance: every name
  // that is not T, P or a called function.
  const std::vector<std::string_view>& names() const { return names_; }
  // It calls LOG, which the database's grammar reads as the natural
  // logarithm.
  bool usedlog() const { return log_; }

private:
  std::vector<std::string_view> names_;
  bool log_ = false;
  std::string error_;
  std::string compact_; // the source without what is dropped
};

// T or P, in either case: the variables, no functions.
inline bool variable(std::string_view name) {
  return name.size() == 1 && (name[0] == 'T' || name[0] == 'P' || name[0] == 't' || name[0] == 'p');
}

} // namespace vellum::expressions
