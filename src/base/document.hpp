// The one writer of the document. Every line reaches the document through it,
// as a formatted record (the text exactly) or a list-style record (one blank,
// then the items). Lines collect in a buffer of its own that goes to the
// stream in large blocks; a failed write becomes an IoFailure at once.
#pragma once

#include <array>
#include <istream>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "base/outline.hpp"

namespace vellum {

class Document {
public:
  Document(std::ostream& out, std::string name) : out_(out), name_(std::move(name)) {}
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  // What was written stays written, also when the run stops.
  ~Document();

  // A formatted record: the text exactly as it stands, then a line end.
  void exact(std::string_view text) { record(text, "\n"); }
  // The output line written through its fill position: its text padded with
  // the free column after it, one blank, then a line end.
  void padded(const OutLine& line) { record(line.text(), " \n"); }
  // A list-style record with one text item: one blank, then the text.
  void listrec(std::string_view text) {
    put(' ');
    exact(text);
  }

  // Holds back the records that follow, until release(): a renderer that
  // learns only later what must stand before them.
  void hold() { holding_ = true; }
  // Writes the formatted record `before` (unless empty), then the records
  // held back, and writes on as usual.
  void release(std::string_view before);

  // While muted, records are written nowhere: the parts of a listing that
  // a run reads but does not show. Not while records are held back.
  void mute(bool on) {
    if (on != muted_) {
      drain();
      muted_ = on;
    }
  }

  // Writes out what is buffered and checks the stream; called once the run
  // has written all.
  void finish();

  // Writes the whole of `in` (records another document wrote there and
  // finished) as it stands.
  void include(std::istream& in);

private:
  void put(char ch) {
    if (holding_) {
      held_ += ch;
      return;
    }
    if (len_ == buf_.size())
      drain();
    buf_[len_++] = ch;
  }
  void put(std::string_view text) {
    if (!holding_ && text.size() <= buf_.size() - len_) {
      if (!text.empty())
        std::memcpy(buf_.data() + len_, text.data(), text.size());
      len_ += text.size();
      return;
    }
    putslow(text);
  }
  // A record's text and its ending, at once when the buffer has room.
  void record(std::string_view text, std::string_view end) {
    if (!holding_ && text.size() + end.size() <= buf_.size() - len_) {
      if (!text.empty())
        std::memcpy(buf_.data() + len_, text.data(), text.size());
      len_ += text.size();
      std::memcpy(buf_.data() + len_, end.data(), end.size());
      len_ += end.size();
      return;
    }
    putslow(text);
    putslow(end);
  }
  void putslow(std::string_view text);
  void drain();
  std::ostream& out_;
  std::string name_;
  // 64 KiB: blocks large enough for the stream, small enough that the
  // three documents of a journal run (the document and its two tables'
  // rows) add little to its memory.
  std::array<char, 1 << 16> buf_;
  std::size_t len_ = 0;
  bool holding_ = false;
  std::string held_;
  bool muted_ = false;
};

} // namespace vellum
