/*
 * Drives phasehead through a Harness that feeds it listing text and collects the document, the
 * terminal output and the context. The phase's name line is handed over in a Line, while the lines
 * after it are the harness's input, so each listing is cut at its first newline. From these
 * phasehead writes one title line with the phase's form and its sublattice formula, and leaves the
 * sublattice count in quire2.nsub. The cases cover column rules, lists over several lines, early
 * stops, characters beyond ASCII and oversized input.
 */
#include <gtest/gtest.h>

#include "base/errors.hpp"
#include "harness.hpp"
#include "listing/phaseheader.hpp"

namespace vellum {
namespace {

using test::Harness;

struct Header {
  const char* name;
  std::string listing; // from the name line on
  std::string formula;
  // Follows the site line, not the lists found: two site counts with one list still give 2, and a
  // site line without a colon gives 1 even for two lists.
  int nsub;
};

// Pins the fixed columns. The two characters after a site colon are skipped, so "1:  3" gives 3,
// "1: 18" gives 8 and "1: 3" gives an empty text. A list starts in column 19; a blank there ends
// it at once and leaves "()".
TEST(PhaseHeader, SublatticeFormula) {
  const std::string sub = "  2 SUBLATTICES, SITES  ";
  const Header cases[] = {
      {"two sublattices", " FCC_A1\n" + sub + "1:  3\n    CONSTITUENTS: AL,ZN : VA\n\n", "(Al,Zn)$_{1}$(Va)$_{3}$", 2},
      {"no sublattice line", " LIQUID\n  EXCESS MODEL\n    CONSTITUENTS: AL,ZN\n\n", "(Al,Zn)", 1},
      {"list in column 20", " LIQUID\n    CONSTITUENTS:  AL,ZN\n\n", "()", 1},
      {"one blank after the colon", " X\n" + sub + "1: 18\n    CONSTITUENTS: AL : VA\n\n", "(Al)$_{1}$(Va)$_{8}$", 2},
      {"empty site text", " X\n" + sub + "1: 3\n    CONSTITUENTS: AL : VA\n\n", "(Al)$_{1}$(Va)$_{}$", 2},
      {"site counts, one list", " X\n" + sub + "1:  3\n    CONSTITUENTS: AL,ZN\n\n", "(Al,Zn)$_{1}$", 2},
      {"no colon, one list", " X\n" + sub + "1\n    CONSTITUENTS: AL,ZN\n\n", "(Al,Zn)", 1},
      {"no colon, two lists", " X\n" + sub + "1\n    CONSTITUENTS: CR,NI : VA\n\n", "(Cr,Ni)-(Va)", 1},
      {"one-letter constituent", " X\n" + sub + "1:  1\n    CONSTITUENTS: C : VA,FE\n\n", "(C)$_{1}$(Va,Fe)$_{1}$", 2},
      {"continuation line", " X\n" + sub + "1:  3\n    CONSTITUENTS: AL,ZN : \n      VA,CU\n\n",
       "(Al,Zn)$_{1}$(Va,Cu)$_{3}$", 2},
      {"long names", " X\n    CONSTITUENTS: ALCU2,VA\n\n", "(AlCu2,Va)", 1},
      {"LaTeX's own characters set as text", " GAS\n    CONSTITUENTS: C,C1H2_X,C#2\n\n", "(C,C1H2\\_X,C\\#2)", 1},
      {"lines before are skipped", " X\n\n  text\n    CONSTITUENTS: NB\n\n", "(Nb)", 1},
  };
  for (const Header& c : cases) {
    std::string first = c.listing.substr(0, c.listing.find('\n'));
    Harness h(c.listing.substr(c.listing.find('\n') + 1), "FCC_A1                  fcc\n");
    Line line(first);
    int nlines = 0;
    phasehead(h.ctx, line, nlines);
    const std::string title = "{\\large \\bf \\boldmath $\\rm ";
    std::string doc = h.document();
    ASSERT_EQ(doc.substr(0, title.size()), title) << c.name;
    EXPECT_EQ(doc.substr(doc.find("\\hspace{3mm}") + 12), c.formula + "\n") << c.name;
    EXPECT_EQ(h.ctx.quire2.nsub, c.nsub) << c.name;
    // Searched for, not compared whole: a phase absent from the one-entry table also puts its
    // "unknown" message on the terminal.
    EXPECT_NE(h.term.str().find(doc), std::string::npos) << c.name; // echoed on the terminal
  }
}

// A separator at the end of a line, comma or colon, carries the list on to the next line. A list
// that ends on a continuation line is only known to be finished once the following line is read,
// which may already be a parameter line.
TEST(PhaseHeader, ListsOfAnyLengthOverSeveralLines) {
  struct Case {
    const char* name;
    std::string listing; // after the name line
    std::string formula;
    int nsub;
    bool pending;     // the line left is the phase's first parameter line
    std::string next; // what the line left holds
  };
  const std::string sub4 = "  4 SUBLATTICES, SITES  1:  2:  3:  4\n";
  const std::string para = "    G(X,AL:CR:FE:NI;0)  = +1";
  // The input lines stay within 80 columns (72 and 75), while the formula grows to 123 characters:
  // nine groups of 10 and three of 11.
  std::string many = " 12 SUBLATTICES, SITES  ";
  std::string lists = "    CONSTITUENTS: ";
  std::string want;
  for (int i = 1; i <= 12; ++i) {
    many += std::to_string(i) + (i < 12 ? ":  " : "\n");
    lists += i < 12 ? "AL : " : "VA\n";
    want += "(Al)$_{" + std::to_string(i) + "}$";
  }
  // The loop wrote Al for all twelve groups; the last list is VA, so the last group is changed
  // here.
  want.replace(want.rfind("(Al)"), 4, "(Va)");
  const Case cases[] = {
      {"three lines, separator on a continuation line",
       sub4 + "    CONSTITUENTS: AL,CR,FE,NI : AL,CR,\n      FE,NI : AL,CR,FE,\n      NI : VA\n\n" + para + "\n",
       "(Al,Cr,Fe,Ni)$_{1}$(Al,Cr,Fe,Ni)$_{2}$(Al,Cr,Fe,Ni)$_{3}$(Va)$_{4}$", 4, false, ""},
      {"separator at the end of the constituent line",
       sub4 + "    CONSTITUENTS: AL,CR,FE,NI : AL,CR,FE,NI : AL,CR,FE,NI :\n      VA\n\n" + para + "\n",
       "(Al,Cr,Fe,Ni)$_{1}$(Al,Cr,Fe,Ni)$_{2}$(Al,Cr,Fe,Ni)$_{3}$(Va)$_{4}$", 4, false, ""},
      {"finished continued list followed by a parameter line",
       sub4 + "    CONSTITUENTS: AL : CR : FE :\n      VA\n" + para + "\n\n",
       "(Al)$_{1}$(Cr)$_{2}$(Fe)$_{3}$(Va)$_{4}$", 4, true, para},
      {"one-line list followed by its blank line", sub4 + "    CONSTITUENTS: AL : CR : FE : VA\n\n" + para + "\n",
       "(Al)$_{1}$(Cr)$_{2}$(Fe)$_{3}$(Va)$_{4}$", 4, false, ""},
      {"twelve sublattices, a formula past column 80", many + lists + "\n", want, 12, false, ""},
  };
  for (const Case& c : cases) {
    Harness h(c.listing);
    Line line(" X");
    int nlines = 0;
    // True means that the line still holds unprocessed text, which the caller has to handle before
    // reading on.
    const bool pending = phasehead(h.ctx, line, nlines);
    std::string doc = h.document();
    EXPECT_EQ(doc.substr(doc.find("\\hspace{3mm}") + 12), c.formula + "\n") << c.name;
    EXPECT_EQ(h.ctx.quire2.nsub, c.nsub) << c.name;
    EXPECT_EQ(pending, c.pending) << c.name;
    // All 80 columns are compared, so remains of the name line or of a list would show.
    EXPECT_EQ(line.cols(1, 80), fit(c.next, 80)) << c.name;
  }
}

TEST(PhaseHeader, TitleLineAndStops) {
  Harness h("  2 SUBLATTICES, SITES  1:  3\n    CONSTITUENTS: AL,ZN : VA\n\n", "FCC_A1                  fcc\n");
  Line line(" FCC_A1");
  int nlines = 0;
  phasehead(h.ctx, line, nlines);
  EXPECT_EQ(h.document(), "{\\large \\bf \\boldmath $\\rm fcc$} \\hspace{3mm}(Al,Zn)$_{1}$(Va)$_{3}$\n");
  EXPECT_EQ(h.term.str(), h.document());
  // The sublattice, constituent and closing blank lines are counted; the name line, read before
  // the call, is not.
  EXPECT_EQ(nlines, 3);

  // A blank line before any constituents raises Stop with nothing yet written to the document,
  // whereas input that simply ends raises IoFailure.
  Harness stop("  2 SUBLATTICES, SITES  1:  3\n\n    CONSTITUENTS: AL\n");
  Line l2(" X");
  EXPECT_THROW(phasehead(stop.ctx, l2, nlines), Stop);
  EXPECT_EQ(stop.document(), "");

  Harness eof("  2 SUBLATTICES, SITES  1:  3\n");
  Line l3(" X");
  EXPECT_THROW(phasehead(eof.ctx, l3, nlines), IoFailure);
}

// A name and constituents beyond ASCII: set as source text (a Greek
// letter in math, a character without a LaTeX form as its code), with one
// note on the phase at its line.
TEST(PhaseHeader, CharactersBeyondAsciiAsSourceText) {
  Harness h("    CONSTITUENTS: AL,H\xCF\x83,X\xE6\xAD\x8C\n\n");
  Line line(" SIGMA_\xE6\xAD\x8C");
  // A count other than zero shows that the note carries the name line's number, not the 9 reached
  // after two more lines.
  int nlines = 7;
  phasehead(h.ctx, line, nlines);
  EXPECT_EQ(h.document(), "{\\large \\bf \\boldmath $\\rm SIGMA-\\mbox{[U+6B4C]}$} "
                          "\\hspace{3mm}(Al,H\\ensuremath{\\sigma},X[U+6B4C])\n");
  // The character occurs in both the name and a constituent, yet gives one note.
  ASSERT_EQ(h.ctx.notes.size(), 1u);
  EXPECT_EQ(h.ctx.notes[0].line, 7);
  EXPECT_EQ(h.ctx.notes[0].text, "phase SIGMA_\xE6\xAD\x8C: U+6B4C has no LaTeX form; set as [U+6B4C]");
  EXPECT_TRUE(h.ctx.notes[0].note);
}

TEST(PhaseHeader, OutOfModelInputStaysInBounds) {
  // More sublattices than site counts, long site texts, twenty colons and a
  // constituent list filling the whole buffer.
  std::string many = "  9 SUBLATTICES, SITES  ";
  // Twenty colons make 21 sublattices, whatever the 9 says. With colons two columns apart, nothing
  // is left after the two skipped characters, so only the first site text is filled.
  for (int i = 0; i < 20; ++i)
    many += "1:";
  std::string lists = "    CONSTITUENTS: ";
  // Stops at 78 columns: 18 of heading and fifteen "A : ". The final separator makes the 80 B's
  // the sixteenth list.
  while (lists.size() < 78)
    lists += "A : ";
  std::string colons = "(A)$_{1}$";
  for (int i = 0; i < 14; ++i)
    colons += "(A)$_{}$";
  colons += "(";
  std::string zq = "(";
  // Letters are set in pairs, capital then small: 80 B's give 40 "Bb", and the 62 Z's that fill
  // their line to column 80 give 31 "Zz".
  for (int i = 0; i < 40; ++i) {
    colons += "Bb";
    zq += i < 31 ? "Zz" : "";
  }
  for (int i = 0; i < 40; ++i)
    zq += "Qq";
  const Header cases[] = {
      // Every sublattice line's text, the rest continued as the list's last.
      {"twenty colons", " X\n" + many + "\n" + lists + "\n" + std::string(80, 'B') + "\n\n", colons + ")$_{}$", 21},
      {"long site text", " X\n  2 SUBLATTICES, SITES  123456789012:  3\n    CONSTITUENTS: AL : VA\n\n",
       "(Al)$_{123456789012}$(Va)$_{3}$", 2},
      {"no blank", " X\n    CONSTITUENTS: " + std::string(62, 'Z') + "\n" + std::string(80, 'Q') + "\n\n", zq + ")", 1},
  };
  for (const Header& c : cases) {
    std::string first = c.listing.substr(0, c.listing.find('\n'));
    Harness h(c.listing.substr(c.listing.find('\n') + 1));
    Line line(first);
    int nlines = 0;
    phasehead(h.ctx, line, nlines);
    const std::string doc = h.document();
    EXPECT_EQ(doc, "{\\large \\bf \\boldmath $\\rm X$} \\hspace{3mm}" + c.formula + "\n") << c.name;
    EXPECT_EQ(h.ctx.quire2.nsub, c.nsub) << c.name;
  }
}

} // namespace
} // namespace vellum
