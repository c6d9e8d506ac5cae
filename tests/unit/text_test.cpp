#include <gtest/gtest.h>

#include <sstream>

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

} // namespace
} // namespace vellum
