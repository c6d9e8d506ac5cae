/*
 * Checks the TextOnly stream filter, which passes UTF-8 through, turns any other text from its
 * first bad byte on into Windows-1252, and reads a NUL as a blank or refuses the file. The tests
 * feed raw bytes through readthrough(), which drains the filter in pieces of a chosen size and
 * gathers text, notes and failure, so the same input must give the same result whatever the piece
 * size. Fixed cases pin the borders and the wording of notes. The last test compares random texts
 * with modeltext(), a second reading of the rules that works on the whole text at once and so has
 * no chunk borders.
 */
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/errors.hpp"
#include "base/textonly.hpp"

namespace vellum {
namespace {

// The filter's text of `raw`, read in pieces of `piece` bytes (0: a
// character at a time), and its notes.
struct Read {
  std::string text;
  std::vector<Report> notes;
  // Empty when the whole input was read; otherwise the filter's reason for refusing it.
  std::string failure;
};

// A refusal ends the read but not the helper: the notes and the failure are still collected, so a
// caller tells the outcomes apart by `failure` alone.
Read readthrough(const std::string& raw, std::size_t piece) {
  std::istringstream in(raw);
  TextOnly filter(in.rdbuf(), "x.tdb");
  Read r;
  try {
    if (piece == 0) {
      // The result stays an int until it is compared, since a char could not tell the byte 0xFF
      // from end of file.
      for (int c; (c = filter.sbumpc()) != std::char_traits<char>::eof();)
        r.text.push_back(static_cast<char>(c));
    } else {
      std::string buf(piece, '\0');
      // The last piece is usually short, so only the n bytes delivered are appended; a count of 0
      // ends the loop.
      for (std::streamsize n; (n = filter.sgetn(buf.data(), static_cast<std::streamsize>(piece))) > 0;)
        r.text.append(buf.data(), static_cast<std::size_t>(n));
    }
  } catch (const IoFailure& f) {
    EXPECT_EQ(f.what, filter.failure());
  }
  // Taken after the read, because a note can count what comes later, as in "2 more after it".
  r.notes = filter.notes();
  r.failure = filter.failure();
  return r;
}

// Encodes one code point without checking for surrogates or range. 0x20AC takes the three-byte
// branch: 0xE0 | 2, 0x80 | 0x02, 0x80 | 0x2C, giving E2 82 AC.
std::string utf8(char32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

const std::string kFar(TextOnly::kBinaryWindow + 100, 'a'); // a first line past the binary window

TEST(TextOnly, ReadsUtf8AsItIsAndAnyOtherFileAsWindows1252) {
  struct Case {
    const char* what;
    std::string raw;
    std::string text;
    std::vector<std::string> notes; // "line: text"
  };
  const std::string ascii = std::string(3 * TextOnly::kChunk + 17, 'x') + "\n y\r\n";
  // The lead byte C3 is the last byte of the first chunk and A9 the first of the next, so the
  // filter has to join them before it can judge the sequence.
  const std::string cut = std::string(TextOnly::kChunk - 1, 'c') + "\xC3\xA9\n"; // é across the first chunk's end
  // Columns in the notes count characters, not bytes: in "ab\xC3\xA9" and a NUL, the NUL is at
  // column 4. Strings holding a NUL are given an explicit length, as the constructor would
  // otherwise stop at it.
  const Case cases[] = {
      {"ASCII over several chunks", ascii, ascii, {}},
      {"UTF-8 with a byte-order mark",
       "\xEF\xBB\xBF"
       "G\xC3\xA9neau \xE2\x88\x92 \xF0\x9F\x98\x80\n",
       "\xEF\xBB\xBF"
       "G\xC3\xA9neau \xE2\x88\x92 \xF0\x9F\x98\x80\n",
       {}},
      {"a sequence across a chunk border", cut, cut, {}},
      {"Latin-1",
       "ab\ncd\nC. Gu\xE9neau, \xB0"
       "C, \xC5\n",
       "ab\ncd\nC. Gu\xC3\xA9neau, \xC2\xB0"
       "C, \xC3\x85\n",
       {"3: read as Windows-1252, not UTF-8 (first at line 3)"}},
      {"UTF-8 first, then a byte that is not: the rest is Windows-1252",
       "\xC3\xA9\n\xE9 \xC3\xA9",
       "\xC3\xA9\n\xC3\xA9 \xC3\x83\xC2\xA9",
       {"2: read as Windows-1252, not UTF-8 (first at line 2)"}},
      {"a sequence cut by the file's end",
       "ok\n\xE2\x88",
       "ok\n\xC3\xA2\xCB\x86",
       {"2: read as Windows-1252, not UTF-8 (first at line 2)"}},
      {"an overlong form", "\xC0\xAF", "\xC3\x80\xC2\xAF", {"1: read as Windows-1252, not UTF-8 (first at line 1)"}},
      {"a surrogate",
       "\xED\xA0\x80",
       "\xC3\xAD\xC2\xA0\xE2\x82\xAC",
       {"1: read as Windows-1252, not UTF-8 (first at line 1)"}},
      {"past U+10FFFF",
       "\xF4\x90\x80\x80",
       "\xC3\xB4"
       "\xC2\x90"
       "\xE2\x82\xAC"
       "\xE2\x82\xAC",
       {"1: read as Windows-1252, not UTF-8 (first at line 1)"}},
      {"a NUL past the first 8000 bytes",
       kFar + "\nab\xC3\xA9" + std::string("\0c\0\n\n\0", 6),
       kFar + "\nab\xC3\xA9 c \n\n ",
       {"2: a NUL byte at line 2, column 4, read as a blank; 2 more after it, read so too, the last at line 4"}},
      {"a NUL on a line begun in an earlier chunk",
       "\n" + std::string(TextOnly::kChunk + 9, 'q') + std::string("\0", 1),
       "\n" + std::string(TextOnly::kChunk + 9, 'q') + " ",
       {"2: a NUL byte at line 2, column " + std::to_string(TextOnly::kChunk + 10) + ", read as a blank"}},
      {"both notes, in the order of their lines",
       kFar + std::string("\0\n\xFC", 3),
       kFar + " \n\xC3\xBC",
       {"1: a NUL byte at line 1, column 8101, read as a blank",
        "2: read as Windows-1252, not UTF-8 (first at line 2)"}},
  };
  for (const Case& c : cases)
    for (const std::size_t piece : {std::size_t{0}, std::size_t{7}, std::size_t{4096}, std::size_t{1} << 20}) {
      const Read r = readthrough(c.raw, piece);
      // Compared with EXPECT_TRUE so that a mismatch does not print texts of thousands of bytes.
      EXPECT_TRUE(r.text == c.text) << c.what << ", pieces of " << piece;
      std::vector<std::string> notes;
      for (const Report& n : r.notes) {
        EXPECT_TRUE(n.note);
        notes.push_back(std::to_string(n.line) + ": " + n.text);
      }
      EXPECT_EQ(notes, c.notes) << c.what << ", pieces of " << piece;
      EXPECT_EQ(r.failure, "") << c.what;
    }
}

TEST(TextOnly, EachByteOfWindows1252) {
  // The code page's characters from 0x80 to 0x9F (the five it leaves
  // undefined keep their number), and Latin-1 from 0xA0 up.
  const char32_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                             0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                             0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  // A continuation byte cannot begin a sequence, so the filter is already in Windows-1252 when the
  // 128 bytes of the loop follow.
  std::string raw = "\x80";
  std::string want = utf8(0x20AC);
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    raw += static_cast<char>(b);
    want += utf8(b < 0xA0 ? high[b - 0x80] : b);
  }
  const Read r = readthrough(raw, 64);
  EXPECT_TRUE(r.text == want);
  // The change of encoding is noted once, however many bytes are converted after it.
  ASSERT_EQ(r.notes.size(), 1u);
}

TEST(TextOnly, ANulInTheFirst8000BytesIsABinaryFile) {
  struct Case {
    std::string raw;
    std::string failure;
  };
  // The third case puts the NUL at byte 8000, the last one that refuses the file; the fourth puts
  // it one byte later, where it becomes a blank and a note.
  const Case cases[] = {
      {std::string("\0", 1), "x.tdb: not a text file: a NUL byte at line 1, column 1"},
      {std::string("ab\n\xC3\xA9z\0", 7), "x.tdb: not a text file: a NUL byte at line 2, column 3"},
      {std::string(TextOnly::kBinaryWindow - 1, '\n') + std::string("\0", 1),
       "x.tdb: not a text file: a NUL byte at line 8000, column 1"},
      {std::string(TextOnly::kBinaryWindow, ' ') + std::string("\0", 1), ""}, // the 8001st byte: a blank
  };
  for (const Case& c : cases)
    for (const std::size_t piece : {std::size_t{0}, std::size_t{3}, std::size_t{1} << 20}) {
      const Read r = readthrough(c.raw, piece);
      EXPECT_EQ(r.failure, c.failure) << piece;
      EXPECT_EQ(r.notes.size(), c.failure.empty() ? 1u : 0u);
    }
  // A stream reads up to the failure, which then is its bad state.
  std::istringstream raw("abc\n" + std::string("\0", 1));
  TextOnly filter(raw.rdbuf(), "x.tdb");
  std::istream in(&filter);
  std::string got(10, ' ');
  // The istream catches what the filter throws and only sets its bad bit, so the reason has to be
  // fetched from failure().
  in.read(got.data(), 10);
  EXPECT_TRUE(in.bad());
  EXPECT_EQ(filter.failure(), "x.tdb: not a text file: a NUL byte at line 2, column 1");
}

// The filter's rules written plainly over the whole text: each sequence
// decoded to its code point, and valid where the code point needs that
// many bytes, is no surrogate and at most U+10FFFF.
std::string modeltext(const std::string& raw, int& first) {
  std::string out;
  bool windows = false;
  int line = 1;
  // Stays 0 while the text is valid UTF-8; otherwise the line of the first byte that is not.
  first = 0;
  const char32_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                             0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                             0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  for (std::size_t i = 0; i < raw.size();) {
    const auto c = static_cast<unsigned char>(raw[i]);
    if (c < 0x80) {
      // A NUL is a blank wherever it stands, so this model fits only inputs with no NUL inside the
      // binary window.
      out += c == 0 ? ' ' : static_cast<char>(c);
      line += c == '\n';
      ++i;
      continue;
    }
    if (!windows) {
      // Sequence length by lead byte; 0 marks a byte that cannot lead, 0x80 to 0xBF or 0xF8 and
      // up.
      const std::size_t n = c >= 0xF8 ? 0 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
      char32_t cp = n == 4 ? c & 0x07 : n == 3 ? c & 0x0F : c & 0x1F;
      // Tested before the loop, so a sequence cut by the end of the text is never read past it.
      bool ok = n > 0 && i + n <= raw.size();
      for (std::size_t k = 1; ok && k < n; ++k) {
        const auto b = static_cast<unsigned char>(raw[i + k]);
        ok = (b & 0xC0) == 0x80;
        cp = (cp << 6) | (b & 0x3F);
      }
      // Refuses overlong forms: C0 AF decodes to 0x2F, below the 0x80 that two bytes need.
      const char32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
      if (ok && cp >= least && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) {
        out += raw.substr(i, n);
        i += n;
        continue;
      }
      // Never reset, so later valid sequences are converted bytewise too. Only the offending byte
      // is consumed below; the bytes after it are looked at afresh.
      windows = true;
      first = line;
    }
    out += utf8(c < 0xA0 ? high[c - 0x80] : c);
    ++i;
  }
  return out;
}

TEST(TextOnly, AgreesWithItsRulesWrittenPlainly) {
  // Random texts past the binary window, of ASCII runs, line ends, valid
  // sequences, NULs and stray bytes, in mixes that keep them UTF-8 long and
  // that do not; read in pieces of every kind.
  std::mt19937 rng(39);
  // Order matters: the first seven entries keep a text valid UTF-8, the last four are stray bytes,
  // and the draws below split them at index 7.
  const std::string pieces[] = {"abcdefghijklmnopqrstuvwxyz0123456789",
                                "\n",
                                "\r\n",
                                "\xC3\xA9",
                                "\xE2\x88\x92",
                                "\xF0\x9F\x98\x80",
                                std::string("\0", 1),
                                "\xE9",
                                "\x80",
                                "\xE2\x88",
                                "\xF8"};
  for (int round = 0; round < 60; ++round) {
    // Fills the binary window with letters, so that no random NUL can have the file refused.
    std::string raw = std::string(TextOnly::kBinaryWindow, 'p');
    const int stray = round % 3 == 0 ? 0 : 1 + static_cast<int>(rng() % 200); // 0: no stray byte
    while (raw.size() < TextOnly::kBinaryWindow + 3 * TextOnly::kChunk / static_cast<std::size_t>(1 + round % 4)) {
      std::size_t k = rng() % (stray ? std::size(pieces) : 7);
      // A stray piece is kept about once in `stray` draws and otherwise redrawn from the valid
      // seven, so a large value leaves long stretches of UTF-8 before the switch.
      if (stray && k >= 7 && rng() % static_cast<unsigned>(stray) != 0)
        k = rng() % 7;
      raw += k == 0 ? pieces[0].substr(0, rng() % 36) : pieces[k];
    }
    int first = 0;
    const std::string want = modeltext(raw, first);
    const std::size_t piece = round % 4 == 0 ? 0 : round % 4 == 1 ? 1 + rng() % 50 : round % 4 == 2 ? 4093 : 1 << 20;
    const Read r = readthrough(raw, piece);
    ASSERT_TRUE(r.text == want) << "round " << round;
    const bool windows = first > 0;
    const bool nul = raw.find('\0', TextOnly::kBinaryWindow) != std::string::npos;
    // One note for the encoding and one for all the NULs together, hence 0 to 2.
    ASSERT_EQ(r.notes.size(), static_cast<std::size_t>(windows) + static_cast<std::size_t>(nul)) << "round " << round;
    for (const Report& n : r.notes) {
      // Picks out the encoding note by its opening words; a NUL's note begins "a NUL byte".
      if (n.text.starts_with("read as")) {
        EXPECT_EQ(n.line, first) << "round " << round;
      }
    }
  }
}

} // namespace
} // namespace vellum
