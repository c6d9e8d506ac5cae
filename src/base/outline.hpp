// The output line in which a renderer assembles one document line. Its fill
// position is the first free column. The line grows as needed: nothing that
// was appended is ever cut.
#pragma once

#include <array>
#include <cstring>
#include <memory>
#include <string_view>

namespace vellum {

class OutLine {
public:
  OutLine() = default;
  OutLine(const OutLine&) = delete;
  OutLine& operator=(const OutLine&) = delete;

  int fill() const { return static_cast<int>(len_) + 1; }
  bool empty() const { return len_ == 0; }
  void clear() { len_ = 0; }
  void assign(std::string_view t) {
    len_ = 0;
    *this << t;
  }
  OutLine& operator<<(std::string_view t) {
    if (t.empty()) // an empty view may carry no storage at all
      return *this;
    if (len_ + t.size() > cap_)
      grow(len_ + t.size());
    std::memcpy(data() + len_, t.data(), t.size());
    len_ += t.size();
    return *this;
  }
  OutLine& operator<<(char ch) {
    if (len_ == cap_)
      grow(len_ + 1);
    data()[len_++] = ch;
    return *this;
  }
  // Moves the fill position back to `fill`, blanking what stood after it.
  void backto(int fill) {
    if (fill >= 1 && fill <= this->fill())
      len_ = static_cast<std::size_t>(fill - 1);
  }
  // Room for `n` more characters: a pointer to the fill position, which
  // may be written through for n characters and then handed back by
  // setfill() before the line is used otherwise.
  char* room(std::size_t n) {
    if (len_ + n > cap_)
      grow(len_ + n);
    return data_ + len_;
  }
  // The fill position set to `end`, a pointer into the room made by room().
  void setfill(const char* end) { len_ = static_cast<std::size_t>(end - data_); }
  char last() const { return len_ ? data()[len_ - 1] : ' '; }
  // Columns 1 up to the fill position (exclusive).
  std::string_view text() const { return {data(), len_}; }

private:
  // A line of the document, and the room an expression line's translation
  // makes, fit the inline storage; a longer line moves to the heap rather
  // than losing characters.
  static constexpr std::size_t kInline = 1024;
  char* data() { return data_; }
  const char* data() const { return data_; }
  void grow(std::size_t need) {
    std::size_t cap = cap_ * 2;
    while (cap < need)
      cap *= 2;
    auto bigger = std::make_unique_for_overwrite<char[]>(cap);
    std::memcpy(bigger.get(), data(), len_);
    heap_ = std::move(bigger);
    data_ = heap_.get();
    cap_ = cap;
  }
  std::array<char, kInline> inline_;
  std::unique_ptr<char[]> heap_;
  // The storage in use (the line is never copied or moved, so pointing into
  // itself is safe).
  char* data_ = inline_.data();
  std::size_t cap_ = kInline;
  std::size_t len_ = 0;
};

} // namespace vellum
