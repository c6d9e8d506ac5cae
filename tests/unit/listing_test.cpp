#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/errors.hpp"
#include "base/listing.hpp"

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
// filled to 80 columns, a character of several bytes that column 80 cuts
// dropped whole; and the count of lines with text past column 80.
std::vector<std::string> modellines(const std::string& text, int* past = nullptr) {
  std::vector<std::string> out;
  std::size_t from = 0;
  if (past)
    *past = 0;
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
    std::size_t keep = std::min<std::size_t>(line.size(), 80);
    if (line.size() > 80 && (static_cast<unsigned char>(line[80]) & 0xC0) == 0x80)
      keep = line.find_last_of("\xC3\xE2", 79); // the lead byte of the character cut
    if (past && (keep < 80 || line.find_first_not_of(' ', 80) != std::string::npos) && line.size() > keep)
      ++*past;
    out.push_back(fit(line.substr(0, keep), 80));
  }
  return out;
}

TEST(LineReader, ManyLinesWithTabsHereAndThereOverSeveralChunks) {
  // Short and long lines (up to 196 columns, so that a line end is found
  // near and far), tabs now and then (also several in one line and in lines
  // right after a chunk's end), CRs before some line ends, characters of
  // two and three bytes about column 80, blanks past it.
  std::string text;
  for (int i = 0; text.size() < 3 * LineReader::kChunk; ++i) {
    std::string line(static_cast<std::size_t>(i * 37 % 197), static_cast<char>('a' + i % 26));
    if (i % 11 == 0 && !line.empty())
      line[line.size() / 2] = '\t';
    if (i % 29 == 0)
      line = "\t" + line + "\tz";
    if (i % 13 == 0 && line.size() > 84)
      line.replace(76 + static_cast<std::size_t>(i % 5), 3, i % 2 ? "\xC3\xA9 " : "\xE2\x88\x92");
    if (i % 17 == 0 && line.size() > 84)
      line.replace(80, line.size() - 80, std::string(line.size() - 80, ' '));
    if (i % 7 == 0)
      line += '\r';
    text += line + '\n';
  }
  int past = 0;
  EXPECT_EQ(lines(text), modellines(text, &past));
  EXPECT_EQ(lines(text + "tail\t\r"), modellines(text + "tail\t\r"));
  std::istringstream in(text);
  LineReader reader(in);
  Line line;
  while (reader.read(line)) {
  }
  EXPECT_GT(past, 100);
  EXPECT_EQ(reader.pastlines(), past);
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

// What a listing's reading says where it fails: the end of an empty
// listing, the end after its lines, and the end of a database read as a
// listing.
TEST(Listing, EmptyEndedAndDatabaseListings) {
  struct Case {
    const char* what;
    std::string text;
    std::string failure; // after the name "x.dat: "
  };
  const Case cases[] = {
      {"nothing", "", "the listing is empty"},
      {"one line", " ELEMENT\n", "unexpected end of the listing after line 1"},
      {"a database",
       "$ A DATABASE\n ELEMENT AL   FCC_A1  2.6982E+01  4.5773E+03  2.8322E+01!\n"
       " FUNCTION GHSERAL 298.15 -7976.15+137.093038*T; 6000 N !\n",
       "this is a TDB database, not a listing"},
      {"a database's command in any case, cut short", "\n elem al fcc_a1 26.98 4577.3 28.32 !\n",
       "this is a TDB database, not a listing"},
      {"a line ending in \"!\" that no command begins", " ELEMENT\n WARNING: CHECK THIS!\n",
       "unexpected end of the listing after line 2"},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    Listing listing(in, "x.dat");
    Line line;
    int n = 0;
    try {
      listing.skipto(line, n, "ELEMENT ");
      listing.skipto(line, n, "SPECIES ");
      ADD_FAILURE() << c.what;
    } catch (const IoFailure& f) {
      EXPECT_EQ(f.what, "x.dat: " + c.failure) << c.what;
    } catch (const Stop& s) {
      // A database: a stop on the whole file.
      EXPECT_TRUE(s.whole) << c.what;
      EXPECT_EQ(s.message, c.failure) << c.what;
      EXPECT_TRUE(listing.database()) << c.what;
    }
  }
}

TEST(LineReader, TellsTheLinesWithTextPastColumn80) {
  struct Case {
    const char* what;
    std::string text;
    std::string first; // the first line as read, its blanks after it dropped
    int past;          // lines with text past column 80
    int firstpast;
  };
  const std::string a80(80, 'a');
  const std::string e = "\xC3\xA9";
  const std::string minus = "\xE2\x88\x92";
  const Case cases[] = {
      {"80 columns", a80 + "\n" + a80 + "\r\n", a80, 0, 0},
      {"blanks and tabs past 80", a80 + "    \t \n" + a80 + std::string(40, ' ') + "\n", a80, 0, 0},
      {"text past 80", "x\n" + a80 + "   b\n" + a80 + "c\n", "x", 2, 2},
      {"text past 80 on a long line", a80 + std::string(300, ' ') + "z\n", a80, 1, 1},
      {"text past 80 after a tab", "\t" + std::string(72, 'a') + "bc\n", std::string(8, ' ') + std::string(72, 'a'), 1,
       1},
      {"a character cut by column 80", std::string(79, 'a') + e + "\n", std::string(79, 'a'), 1, 1},
      {"a character of three bytes cut by column 80", std::string(78, 'a') + minus + "\n", std::string(78, 'a'), 1, 1},
      {"a character that ends in column 80", std::string(78, 'a') + e + "  \n", std::string(78, 'a') + e, 0, 0},
      {"a character cut on a long line", std::string(79, 'a') + e + std::string(200, ' ') + "\n", std::string(79, 'a'),
       1, 1},
      {"a character cut after a tab", "\t" + std::string(71, 'a') + e + "\n",
       std::string(8, ' ') + std::string(71, 'a'), 1, 1},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    LineReader reader(in);
    Line line;
    ASSERT_TRUE(reader.read(line)) << c.what;
    std::string got(line.cols(1, 80));
    got.erase(got.find_last_not_of(' ') + 1);
    EXPECT_TRUE(got == c.first) << c.what;
    while (reader.read(line)) {
    }
    EXPECT_EQ(reader.pastlines(), c.past) << c.what;
    EXPECT_EQ(reader.firstpast(), c.firstpast) << c.what;
  }
  std::istringstream in("x\n" + a80 + "y\nz\n" + a80 + "w\n");
  Listing listing(in, "x.dat");
  Line line;
  int n = 0;
  while (listing.next(line, n)) {
  }
  ASSERT_TRUE(listing.pastnote().has_value());
  EXPECT_EQ(listing.pastnote()->line, 2);
  EXPECT_EQ(listing.pastnote()->text, "text past column 80 is not read (first at line 2; 2 lines)");
}

} // namespace
} // namespace vellum
