#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/base/errors.hpp"
#include "driver/base/listing.hpp"

namespace vellum {
namespace {

std::vector<std::string> lines(const std::string& text) {
  std::istringstream in(text);
  LineReader reader(in);
  Line line;
  std::vector<std::string> out;
  while (reader.read(line))
    out.emplace_back(line.cols(1, 80));
  return out;
}

TEST(LineReader, CutsFillsAndDropsTheCarriageReturnOfTheLineEnd) {
  const std::string pad = std::string(78, ' ');
  auto got = lines(std::string(100, 'a') + "\nb\r\n\r\n\nc\rd\r\ne");
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0], std::string(80, 'a')); // cut, and the whole line consumed
  EXPECT_EQ(got[1], "b" + std::string(79, ' '));
  EXPECT_EQ(got[2], std::string(80, ' ')); // a lone CR line is blank
  EXPECT_EQ(got[3], std::string(80, ' '));
  EXPECT_EQ(got[4], "c\rd" + pad.substr(1));     // a CR inside the line stays
  EXPECT_EQ(got[5], "e" + std::string(79, ' ')); // last line without a line end
  EXPECT_TRUE(lines("").empty());
}

TEST(LineReader, TabsCountAsBlanksToTheNextTabStop) {
  auto got = lines("\tG(X)\n  ab\tc\n\t\t\t\t\t\t\t\t\t\tz\n" + std::string(70, 'q') + "\t\tr\n");
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], fit("        G(X)", 80)); // G in column 9
  EXPECT_EQ(got[1], fit("  ab    c", 80));    // c in column 9
  EXPECT_EQ(got[2], std::string(80, ' '));    // tabs past column 80: a blank line
  EXPECT_EQ(got[3], fit(std::string(70, 'q'), 80));
}

TEST(LineReader, LinesAcrossChunkBoundaries) {
  // Lines that straddle the reader's chunks, a CR right at a boundary.
  std::string text;
  const std::size_t chunk = LineReader::kChunk;
  text += std::string(chunk - 1, 'x') + "\r";
  text += "\nnext\n";
  text += std::string(chunk * 2, 'y') + "\n";
  auto got = lines(text);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], std::string(80, 'x'));
  EXPECT_EQ(got[1], "next" + std::string(76, ' '));
  EXPECT_EQ(got[2], std::string(80, 'y'));
  // "ab" and its CR end the first chunk; the line end opens the second.
  auto cr = lines(std::string(chunk - 4, 'z') + "\nab\r\nc\n");
  ASSERT_EQ(cr.size(), 3u);
  EXPECT_EQ(cr[1], "ab" + std::string(78, ' '));
  // A last line without a line end, in a short chunk after a full one: the
  // line ends of the full chunk, still in the storage (one right after the
  // short chunk's end), do not count.
  std::string full;
  while (full.size() < chunk)
    full += "abcdefg\n";
  auto tail = lines(full + "ab\ntail");
  ASSERT_EQ(tail.size(), chunk / 8 + 2);
  EXPECT_EQ(tail.back(), "tail" + std::string(76, ' '));
}

// The reader's rules written plainly: one line at a time, a CR before the
// line end (or the end of the text) dropped, tabs to the next stop, cut or
// filled to 80 columns.
std::vector<std::string> modellines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t nl = text.find('\n', from);
    std::string raw = text.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
    from = nl == std::string::npos ? text.size() : nl + 1;
    if (!raw.empty() && raw.back() == '\r')
      raw.pop_back();
    std::string line;
    for (char c : raw) {
      if (c == '\t')
        line.append(8 - line.size() % 8, ' ');
      else
        line += c;
    }
    out.push_back(fit(line, 80));
  }
  return out;
}

TEST(LineReader, ManyLinesWithTabsHereAndThereOverSeveralChunks) {
  // Short and long lines (up to 196 columns, so that a line end is found
  // near and far), tabs now and then (also several in one line and in lines
  // right after a chunk's end), CRs before some line ends.
  std::string text;
  for (int i = 0; text.size() < 3 * LineReader::kChunk; ++i) {
    std::string line(static_cast<std::size_t>(i * 37 % 197), static_cast<char>('a' + i % 26));
    if (i % 11 == 0 && !line.empty())
      line[line.size() / 2] = '\t';
    if (i % 29 == 0)
      line = "\t" + line + "\tz";
    if (i % 7 == 0)
      line += '\r';
    text += line + '\n';
  }
  EXPECT_EQ(lines(text), modellines(text));
  EXPECT_EQ(lines(text + "tail\t\r"), modellines(text + "tail\t\r"));
}

TEST(LineReader, WholeTextLinesOfShortFiles) {
  std::istringstream in("FCC_A1  fcc\r\nrest\n");
  LineReader reader(in);
  std::string text;
  ASSERT_TRUE(reader.readtext(text, 80));
  EXPECT_EQ(text, "FCC_A1  fcc");
  ASSERT_TRUE(reader.readtext(text, 2));
  EXPECT_EQ(text, "re");
  EXPECT_FALSE(reader.readtext(text, 80));
}

// What a listing's reading says where it fails: the first NUL byte of a
// binary file, wherever it stands, before the lines are looked at (read by
// the block as the lines are, or a byte at a time as a stream reads); the
// end of an empty listing, and the end after its lines.
TEST(Listing, NulByteEmptyAndEndedListings) {
  struct Case {
    const char* what;
    std::string text;
    std::string failure; // after the name "x.dat: "
  };
  const std::string far(LineReader::kChunk + 5000, 'a');
  const Case cases[] = {
      {"a NUL in the first line", std::string("ab\0cd\n", 6), "not a text file: a NUL byte at offset 2"},
      {"a NUL first", std::string("\0", 1), "not a text file: a NUL byte at offset 0"},
      {"a NUL past the first chunk", far + '\n' + std::string("x\0", 2),
       "not a text file: a NUL byte at offset " + std::to_string(far.size() + 2)},
      {"nothing", "", "the listing is empty"},
      {"one line", " ELEMENT\n", "unexpected end of the listing after line 1"},
  };
  for (const Case& c : cases) {
    std::istringstream raw(c.text);
    TextOnly textonly(raw.rdbuf(), "x.dat");
    std::istream in(&textonly);
    Listing listing(in, "x.dat");
    Line line;
    int n = 0;
    try {
      for (;;)
        listing.need(line, n);
    } catch (const IoFailure& f) {
      EXPECT_EQ(f.what, "x.dat: " + c.failure) << c.what;
    }
    const bool binary = c.text.find('\0') != std::string::npos;
    EXPECT_EQ(textonly.failure(), binary ? "x.dat: " + c.failure : "") << c.what;
  }
  // A stream that reads a byte at a time, then by the block: every byte as
  // it stands, up to the NUL, which fails the stream.
  std::istringstream raw(std::string("abc\ndef", 7) + far + std::string("\0", 1));
  TextOnly textonly(raw.rdbuf(), "x.tdb");
  std::istream in(&textonly);
  EXPECT_EQ(in.get(), 'a');
  std::string got(6 + far.size(), ' ');
  in.read(got.data(), static_cast<std::streamsize>(got.size()));
  EXPECT_TRUE(got == "bc\ndef" + far);
  std::string rest(10, ' ');
  in.read(rest.data(), 10);
  EXPECT_TRUE(in.bad());
  EXPECT_EQ(textonly.failure(), "x.tdb: not a text file: a NUL byte at offset " + std::to_string(7 + far.size()));
}

} // namespace
} // namespace vellum
