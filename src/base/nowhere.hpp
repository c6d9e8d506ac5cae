// A stream that takes everything and keeps nothing: where the output of a
// routine goes when only what it reads is wanted.
#pragma once

#include <ostream>
#include <streambuf>

namespace vellum {

class Nowhere final : public std::ostream {
public:
  Nowhere() : std::ostream(&buf_) {}

private:
  class Discard final : public std::streambuf {
  protected:
    int overflow(int ch) override { return traits_type::not_eof(ch); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
  };
  Discard buf_;
};

} // namespace vellum
