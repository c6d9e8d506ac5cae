// The output line in which a renderer assembles one document line. Its fill
// position is the first free column. The line grows as needed: nothing that
// was appended is ever cut.
#pragma once

#include <string>
#include <string_view>

namespace vellum {

class OutLine {
public:
  int fill() const { return static_cast<int>(s_.size()) + 1; }
  bool empty() const { return s_.empty(); }
  void clear() { s_.clear(); }
  void assign(std::string_view t) { s_.assign(t); }
  OutLine& operator<<(std::string_view t) {
    s_.append(t);
    return *this;
  }
  OutLine& operator<<(char ch) {
    s_.push_back(ch);
    return *this;
  }
  // Moves the fill position back to `fill`, blanking what stood after it.
  void backto(int fill) {
    if (fill >= 1 && fill <= this->fill())
      s_.resize(static_cast<std::size_t>(fill - 1));
  }
  char last() const { return s_.empty() ? ' ' : s_.back(); }
  // Columns 1 up to the fill position (exclusive).
  std::string_view text() const { return s_; }

private:
  std::string s_;
};

} // namespace vellum
