#include <gtest/gtest.h>

#include <sstream>

#include "driver/base/listing.hpp"
#include "driver/base/text.hpp"

namespace vellum {
namespace {

TEST(Eoline, ScansToFirstNonBlank) {
  struct Case {
    std::string text;
    int start;
    bool blank;
    int end;
  };
  const Case cases[] = {
      {"", 1, true, 81},           // a blank line: past its end
      {"   ELEMENT", 1, false, 4}, // three blanks, then text
      {"X", 0, false, 1},          // position 0 starts at column 1
      {"X", -5, false, 1},         // so does a negative one
      {"AB   ", 3, true, 81},      // the rest is blank
      {"AB", 85, true, 85},        // already beyond the line: stays
      {std::string(79, ' ') + "Z", 1, false, 80},
  };
  for (const Case& c : cases) {
    Line line(c.text);
    int p = c.start;
    EXPECT_EQ(eoline(line, p), c.blank) << '"' << c.text << "\" from " << c.start;
    EXPECT_EQ(p, c.end) << '"' << c.text << "\" from " << c.start;
  }
}

TEST(Line, ColumnsAreCutFilledAndClamped) {
  Line line(std::string(100, 'x'));
  EXPECT_EQ(line.cols(1, 200).size(), 80u);
  EXPECT_EQ(line(81), ' ');
  EXPECT_EQ(line(0), ' ');
  Line shortline("ab");
  EXPECT_EQ(shortline.cols(1, 5), "ab   ");
  EXPECT_EQ(shortline.cols(5, 4), "");
  EXPECT_EQ(shortline.find('b'), 2);
  EXPECT_EQ(shortline.find('b', 3), 0);
  EXPECT_EQ(Line(" ELEMENT X").cols(2, 9), "ELEMENT ");
  EXPECT_NE(Line(" ELEMENTS").cols(2, 9), "ELEMENT ");
}

TEST(Fields, BlankFilledComparisonAndFirstBlankRule) {
  EXPECT_TRUE(fieldeq("L", "L       "));
  EXPECT_TRUE(fieldeq("", "        "));
  EXPECT_FALSE(fieldeq("LX", "L"));
  EXPECT_FALSE(fieldeq("fcc_a1", "FCC_A1"));
  EXPECT_EQ(siglen(fit("BCC-A2", 24)), 6);
  EXPECT_EQ(siglen(std::string(24, ' ')), 0);
  EXPECT_EQ(siglen(std::string(24, 'x')), 24); // no blank at all: the whole field
  EXPECT_EQ(fit("abcdef", 3), "abc");
  EXPECT_EQ(fit("ab", 4), "ab  ");
}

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

TEST(LineReader, LinesAcrossChunkBoundaries) {
  // Lines that straddle the reader's 64 KiB chunks, a CR right at a boundary.
  std::string text;
  const std::size_t chunk = 1 << 16;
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
}

TEST(LineReader, TextLinesForTheAnswer) {
  std::istringstream in("alzn.lis\r\nrest\n");
  LineReader reader(in);
  std::string text;
  ASSERT_TRUE(reader.readtext(text, 80));
  EXPECT_EQ(text, "alzn.lis");
  ASSERT_TRUE(reader.readtext(text, 2));
  EXPECT_EQ(text, "re");
  EXPECT_FALSE(reader.readtext(text, 80));
}

} // namespace
} // namespace vellum
