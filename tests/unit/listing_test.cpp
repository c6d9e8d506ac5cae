#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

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

} // namespace
} // namespace vellum
