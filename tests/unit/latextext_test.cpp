#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/latextext.hpp"

namespace vellum {
namespace {

TEST(LatexText, SetsEveryCharacter) {
  struct Case {
    std::string text;
    TeXMode mode;
    std::string latex;
    std::vector<std::string> unset;
  };
  const TeXMode T = TeXMode::Text, M = TeXMode::Math, A = TeXMode::Any;
  const Case cases[] = {
      // ASCII: the specials escaped, as text and as math write them.
      {"A_B#C%D&E$F{G}", T, "A\\_B\\#C\\%D\\&E\\$F\\{G\\}", {}},
      {"a\\b^c~d<e>f|g", T, "a\\textbackslash{}b\\^{}c\\~{}d\\textless{}e\\textgreater{}f\\textbar{}g", {}},
      {"a\\b^c~d<e>f|g", M, "a\\backslash b\\hat{}c\\sim d<e>f|g", {}},
      // Greek, both cases; the capitals LaTeX lacks as Latin letters.
      {"\xCF\x83 \xCE\xBA \xCE\xBC", T, "\\ensuremath{\\sigma} \\ensuremath{\\kappa} \\ensuremath{\\mu}", {}},
      {"\xCE\xA3\xCE\x91\xCE\x92", T, "\\ensuremath{\\Sigma}\\ensuremath{\\mathrm{A}}\\ensuremath{\\mathrm{B}}", {}},
      // In math a form is a group of its own: no letter runs into it.
      {"\xCF\x83x", M, "{\\sigma}x", {}},
      // The symbols of the field's texts.
      {"\xE2\x88\x92"
       "5 \xE2\x89\xA4 T \xE2\x89\xA5 \xC2\xB1"
       "1",
       T,
       "\\ensuremath{-}5 \\ensuremath{\\leq} T \\ensuremath{\\geq} \\ensuremath{\\pm}1",
       {}},
      {"25 \xC2\xB0"
       "C, 3\xC3\x97"
       "4\xC2\xB7"
       "5, \xC2\xB5m \xCE\xBCm",
       T,
       "25 \\ensuremath{{}^{\\circ}}C, 3\\ensuremath{\\times}4\\ensuremath{\\cdot}5, \\ensuremath{\\mu}m "
       "\\ensuremath{\\mu}m",
       {}},
      {"\xE2\x80\xB0 \xE2\x86\x92 \xE2\x88\x9E \xE2\x89\x88 \xE2\x89\xA0 \xE2\x88\xBC \xE2\x88\x9A \xE2\x88\x82",
       T,
       "\\ensuremath{{}^{\\circ}\\mkern-3mu/\\mkern-3mu{}_{\\circ\\circ}} \\ensuremath{\\rightarrow} "
       "\\ensuremath{\\infty} \\ensuremath{\\approx} \\ensuremath{\\neq} \\ensuremath{\\sim} \\ensuremath{\\surd} "
       "\\ensuremath{\\partial}",
       {}},
      {"H\xE2\x82\x82O, O\xC2\xB2\xE2\x81\xBB, x\xE2\x80\xB2",
       T,
       "H\\ensuremath{{}_{2}}O, O\\ensuremath{{}^{2}}\\ensuremath{{}^{-}}, x\\ensuremath{{}^{\\prime}}",
       {}},
      // The angstrom sign as \AA, the letter Å kept; a no-break space.
      {"1\xC2\xA0\xE2\x84\xAB, \xC3\x85", T, "1~\\AA{}, \xC3\x85", {}},
      // Letters and typographic characters all three engines set: kept;
      // in math, as text (in a box where either mode may take it).
      {"Gu\xC3\xA9neau \xE2\x80\x93 \xE2\x80\x9Cx\xE2\x80\x9D \xC5\x82",
       T,
       "Gu\xC3\xA9neau \xE2\x80\x93 \xE2\x80\x9Cx\xE2\x80\x9D \xC5\x82",
       {}},
      {"\xC3\xA9", M, "\\text{\xC3\xA9}", {}},
      {"\xC3\xA9\xE2\x84\xAB\xCF\x83", A, "\\mbox{\xC3\xA9}\\mbox{\\AA{}}\\ensuremath{\\sigma}", {}},
      // No LaTeX form: the code, visibly, and told once.
      {"\xE6\xAD\x8C\xE6\xAD\x8C", T, "[U+6B4C][U+6B4C]", {"U+6B4C"}},
      {"x\xEE\x80\x80y", T, "x[U+E000]y", {"U+E000"}},           // private use
      {"G\xC4\x85sior", T, "G[U+0105]sior", {"U+0105"}},         // an ogonek: not in pdflatex's OT1
      {"\xF0\x9F\x98\x80", M, "\\text{[U+1F600]}", {"U+1F600"}}, // in math, as text
      {"\xF0\x9F\x98\x80", A, "\\mbox{[U+1F600]}", {"U+1F600"}}, // either mode: a box
      // Control characters other than tab; the tab a blank.
      {"a\x01z\tc\x7f", T, "a[U+0001]z c[U+007F]", {"U+0001", "U+007F"}},
      // Bytes that begin no UTF-8 character: a Latin-1 byte, a stray
      // continuation byte, a cut sequence, an overlong form, a surrogate.
      {"Gu\xE9neau", T, "Gu[0xE9]neau", {"0xE9"}},
      {"\x80z", T, "[0x80]z", {"0x80"}},
      {"\xE6\xAD", T, "[0xE6][0xAD]", {"0xE6", "0xAD"}},
      {"\xC0\xAF", T, "[0xC0][0xAF]", {"0xC0", "0xAF"}},
      {"\xED\xA0\x80", T, "[0xED][0xA0][0x80]", {"0xED", "0xA0", "0x80"}},
  };
  for (const Case& c : cases) {
    Unset unset;
    EXPECT_EQ(latextext(c.text, c.mode, &unset), c.latex) << c.text;
    EXPECT_EQ(unset.codes(), c.unset) << c.text;
  }
}

TEST(LatexText, ForeignLeavesAsciiToTheCaller) {
  Unset unset;
  EXPECT_EQ(latexforeign("C1H2_X \xCF\x83 \xE6\xAD\x8C", TeXMode::Text, &unset),
            "C1H2_X \\ensuremath{\\sigma} [U+6B4C]");
  EXPECT_EQ(unset.codes(), std::vector<std::string>{"U+6B4C"});
  EXPECT_TRUE(printableascii("A_B ~"));
  EXPECT_FALSE(printableascii("A\tB"));
  EXPECT_FALSE(printableascii("\xC3\xA9"));
}

TEST(LatexText, CharSizeCutsAtWholeCharacters) {
  const std::string s = "a\xC3\xA9\xE6\xAD\x8C\xF0\x9F\x98\x80\xFF";
  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; i < s.size(); i += charsize(s, i))
    sizes.push_back(charsize(s, i));
  EXPECT_EQ(sizes, (std::vector<std::size_t>{1, 2, 3, 4, 1}));
  // A sequence cut by the end of the text is its bytes, one by one.
  EXPECT_EQ(charsize("\xF0\x9F\x98", 0), 1u);
}

TEST(LatexText, NoteNamesTheItemAndEachCodeOnce) {
  Unset one;
  one.add("U+6B4C");
  one.add("U+6B4C");
  EXPECT_EQ(one.note("reference 10WIT"), "reference 10WIT: U+6B4C has no LaTeX form; set as [U+6B4C]");
  Unset mixed;
  for (const char* c : {"U+6B4C", "0xE9", "U+E000"})
    mixed.add(c);
  EXPECT_EQ(mixed.note("phase X"), "phase X: U+6B4C, U+E000 have no LaTeX form; set as [U+6B4C], [U+E000]; "
                                   "the byte 0xE9 is not UTF-8; set as [0xE9]");
  Unset many;
  for (int i = 0; i < 7; ++i)
    many.add("U+E00" + std::to_string(i));
  EXPECT_EQ(many.note("function F"), "function F: U+E000, U+E001, U+E002, U+E003, U+E004 and 2 more have no LaTeX "
                                     "form; set as [U+E000], [U+E001], [U+E002], [U+E003], [U+E004]");
}

} // namespace
} // namespace vellum
