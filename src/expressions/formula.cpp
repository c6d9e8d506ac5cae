#include "expressions/formula.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "expressions/grammar.hpp"

namespace vellum::expressions {

namespace {

// What an expression names: the names that are no variables, each once.
struct NameSink {
  std::vector<std::string_view>& names;
  bool& log;

  void name(std::string_view text, bool, bool) {
    if (!variable(text) && std::find(names.begin(), names.end(), text) == names.end())
      names.push_back(text);
  }
  void sumbegin() {}
  void sumend() {}
  void termbegin(bool) {}
  void termflip() {}
  void termend() {}
  void number(std::string_view, std::size_t, bool, bool) {}
  void callbegin(std::string_view name, bool) { log = log || named(name, "LOG"); }
  void callend(bool) {}
  void groupbegin(bool) {}
  void groupend(bool) {}
  void powerbegin(bool) {}
  void powerend() {}
};

} // namespace

// The reader inlined whole: its sink does nearly nothing.
__attribute__((flatten)) void Formula::read(std::string_view source, bool compacted) {
  names_.clear();
  log_ = false;
  NameSink sink{names_, log_};
  if (!(compacted ? readcompacted(source, sink, compact_, error_) : readexpression(source, sink, compact_, error_)))
    names_.clear();
}

} // namespace vellum::expressions
