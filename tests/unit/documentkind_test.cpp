/*
 * Checks how kindof sorts a document into classic, journal, fragment or other from the start of a
 * stream. Most sample texts are built from kClassicOpening and markline, so they follow a change
 * to those, and are then spoiled in one place to show which differences matter. The last test
 * feeds a source without line ends to bound how much is read.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>

#include "driver/documentkind.hpp"

namespace vellum {
namespace {

std::string classicopening() {
  std::string text;
  for (std::string_view rec : kClassicOpening)
    text.append(rec).push_back('\n');
  return text;
}

DocumentKind kind(const std::string& text) {
  std::istringstream in(text);
  return kindof(in);
}

// Each kind by its first lines, and the files that only resemble one.
TEST(DocumentKind, ToldByTheFirstLines) {
  const std::string classic = classicopening();
  const std::string journal = markline("x.tdb", false) + "\n";
  const std::string fragment = markline("x.tdb", true) + "\n";
  struct Case {
    const char* what;
    std::string text;
    DocumentKind kind;
  };
  // A kind needs whole lines: the full classic opening is enough, but without its final line end
  // it is Other. The CR LF case retypes the first record by hand, so it must change along with
  // kClassicOpening. A path of 5000 characters still fits in the head, while one of 70000 exceeds
  // its 65536 bytes and gives Other.
  const Case cases[] = {
      {"classic", classic + "\\begin{center}\n", DocumentKind::Classic},
      {"classic, CR LF", "\\documentclass[12pt]{article}\r\n" + classic.substr(classic.find('\n') + 1),
       DocumentKind::Classic},
      {"classic opening alone", classic, DocumentKind::Classic},
      {"classic cut before its last line end", classic.substr(0, classic.size() - 1), DocumentKind::Other},
      {"classic with another class option", "\\documentclass[11pt]{article}\n" + classic.substr(classic.find('\n') + 1),
       DocumentKind::Other},
      {"journal", journal + "\\documentclass{article}\n", DocumentKind::Journal},
      {"journal of a long path", markline(std::string(5000, 'd') + "/x.tdb", false) + "\n", DocumentKind::Journal},
      {"fragment", fragment + "\\par\n", DocumentKind::Fragment},
      {"fragment, CR LF", markline("x.dat", true) + "\r\n", DocumentKind::Fragment},
      {"older fragment", "% vellum journal tables; the document needs \\usepackage{amsmath}\n", DocumentKind::Fragment},
      {"mark without its kind", "% Written by vellum from x.tdb\n", DocumentKind::Other},
      {"mark on the second line", "\n" + journal, DocumentKind::Other},
      {"mark without a line end", markline("x.tdb", false), DocumentKind::Other},
      {"manuscript", "\\documentclass{elsarticle}\n\\begin{document}\n", DocumentKind::Other},
      {"database", " ELEMENT AL FCC_A1 26.98 4577.3 28.3 !\n", DocumentKind::Other},
      {"empty", "", DocumentKind::Other},
      {"a first line longer than the head", markline(std::string(70000, 'd'), false) + "\n", DocumentKind::Other},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kind(c.text), c.kind) << c.what;
}

// An endless source: the bytes served are counted, and it ends (after far
// more than any head) only so that a reading of it all cannot hang.
class Endless : public std::streambuf {
public:
  std::size_t served = 0;

protected:
  // The stream calls this when its buffer is used up. Each call serves a new block of 4096 bytes
  // and returns its first character without consuming it, as the streambuf contract asks.
  int_type underflow() override {
    if (served >= (std::size_t{1} << 24))
      return traits_type::eof();
    served += sizeof(block_);
    std::fill(std::begin(block_), std::end(block_), 'x');
    setg(block_, block_, block_ + sizeof(block_));
    return traits_type::to_int_type('x');
  }

private:
  char block_[4096];
};

TEST(DocumentKind, ReadsOnlyTheHead) {
  Endless source;
  std::istream in(&source);
  EXPECT_EQ(kindof(in), DocumentKind::Other);
  // Bytes are counted when a block is served, not when they are read, so one block beyond the 64
  // KiB head is allowed: 65536 + 4096 = 69632.
  EXPECT_LE(source.served, std::size_t{64 * 1024 + 4096});
}

} // namespace
} // namespace vellum
