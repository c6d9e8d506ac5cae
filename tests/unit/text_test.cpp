#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "base/text.hpp"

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

// The searches take sixteen columns at a time: they must agree with a
// column-by-column scan of the 80 columns from every start, wherever the
// hit falls against the sixteen-column steps (column 80 included).
TEST(Line, SearchesAgreeWithAPlainScan) {
  const auto plain = [](const Line& line, std::string_view set, int from) {
    for (int c = std::max(from, 1); c <= kLineWidth; ++c)
      if (set.find(line(c)) != std::string_view::npos)
        return c;
    return 0;
  };
  const auto plaintext = [](const Line& line, std::string_view text, int from) {
    const int size = static_cast<int>(text.size());
    for (int c = std::max(from, 1); c + size - 1 <= kLineWidth; ++c)
      if (line.cols(c, c + size - 1) == text)
        return c;
    return 0;
  };
  unsigned seed = 7;
  const std::string_view alphabet = "  ;:,*= AB";
  for (int n = 0; n < 300; ++n) {
    std::string text;
    const int length = n % 101;
    for (int i = 0; i < length; ++i) {
      seed = seed * 1103515245u + 12345u;
      text += alphabet[(seed >> 16) % alphabet.size()];
    }
    const Line line(text);
    for (int from = -1; from <= 82; ++from) {
      for (const char ch : std::string_view(" ;*")) {
        EXPECT_EQ(line.find(ch, from), plain(line, std::string_view(&ch, 1), from)) << text << " from " << from;
      }
      EXPECT_EQ(line.findany(':', ',', ';', from), plain(line, ":,;", from)) << text << " from " << from;
      for (const std::string_view t : {" **", "= ", "AB"})
        EXPECT_EQ(line.find(t, from), plaintext(line, t, from)) << text << " from " << from << " " << t;
    }
  }
  EXPECT_EQ(Line(std::string(79, ' ') + ";").find(';'), 80);
  EXPECT_EQ(Line(std::string(79, ' ') + "x").find(' ', 80), 0);
}

// The line's text is found from its end eight columns at a time: it must
// be the text a column-by-column look finds, wherever the text begins and
// ends against those steps (a blank line, one character at column 1 or
// 80, blanks inside it).
TEST(Line, TextAgreesWithAPlainScan) {
  const auto plain = [](const Line& line) -> std::string_view {
    int a = 1, b = kLineWidth;
    while (a <= kLineWidth && line(a) == ' ')
      ++a;
    if (a > kLineWidth)
      return {};
    while (line(b) == ' ')
      --b;
    return line.cols(a, b);
  };
  for (int from = 1; from <= kLineWidth; ++from)
    for (int to = from; to <= kLineWidth; ++to)
      for (const bool inner : {false, true}) {
        std::string text(static_cast<std::size_t>(kLineWidth), ' ');
        text[static_cast<std::size_t>(from - 1)] = 'A';
        text[static_cast<std::size_t>(to - 1)] = 'Z';
        if (inner && to - from > 1)
          text[static_cast<std::size_t>((from + to) / 2 - 1)] = '.';
        const Line line(text);
        const std::string_view got = line.text(), want = plain(line);
        ASSERT_EQ(got, want) << "from " << from << " to " << to;
        ASSERT_EQ(got.data(), want.data()) << "from " << from << " to " << to;
      }
  EXPECT_EQ(Line("").text(), "");
  EXPECT_EQ(Line(std::string(80, ' ')).text(), "");
  EXPECT_EQ(Line("  ab  c   ").text(), "ab  c");
}

TEST(Fields, BlankFilledComparisonAndFirstBlankRule) {
  EXPECT_EQ(siglen(fit("BCC-A2", 24)), 6);
  EXPECT_EQ(siglen(std::string(24, ' ')), 0);
  EXPECT_EQ(siglen(std::string(24, 'x')), 24); // no blank at all: the whole field
  EXPECT_EQ(fit("abcdef", 3), "abc");
  EXPECT_EQ(fit("ab", 4), "ab  ");
}

TEST(Quoted, ControlBytesEscapedLongWordsCut) {
  EXPECT_EQ(quote("GHSERAL"), "GHSERAL");
  EXPECT_EQ(quote("A\x1b[2JB\x7f\t"), "A\\x1B[2JB\\x7F\\x09");
  EXPECT_EQ(quote(std::string(41, 'W')), std::string(40, 'W') + "...");
  EXPECT_EQ(quote(std::string(40, 'W')), std::string(40, 'W'));
  // Not inside a character of several bytes.
  EXPECT_EQ(quote(std::string(39, 'W') + "\xC3\xA9x"), std::string(39, 'W') + "...");
}

} // namespace
} // namespace vellum
