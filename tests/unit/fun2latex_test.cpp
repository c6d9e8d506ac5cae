/*
 * Runs fun2latex on pieces of a listing and compares the LaTeX it writes, mostly as whole
 * documents. The line to start from is passed in as a Line with a position, and the lines after it
 * come from the Harness. Mode 1 sets a numbered function list, which a blank line ends; mode 2
 * sets one parameter's expression, which a blank line or the next parameter ends. The last
 * argument, when 1, asks for table rows instead of a description list. Both line and position are
 * changed by the call: afterwards they stand at the line that ended the reading.
 */
#include <gtest/gtest.h>

#include "base/errors.hpp"
#include "functions/fun2latex.hpp"
#include "harness.hpp"

namespace vellum {
namespace {

using test::Harness;

TEST(Fun2latex, FunctionList) {
  // These are the lines after the first one, which is passed separately below. The text after the
  // blank line must not be touched, since the list ends there.
  Harness h("   2 RTLNP    20000000 +R*T*LN(1E-05*P)\n"
            "   3 GHSERCR  20000000\n"
            "       298.15<T< 2180.00: -8856.94+157.48*T-26.908*T*LN(T)+.00189435*T**2\n"
            "       -1.47721E-06*T**3+139250*T**(-1)\n"
            "       2180.00<T< 6000.00: -34869.344+344.18*T-50*T*LN(T)-2.88526E+32*T**(-9)\n"
            "\n"
            "not read\n");
  Line line("   1 R        80000000 8.31451000E+00");
  int position = 1, nlines = 0;
  const int mode = 1, tabflag = 0;
  fun2latex(h.ctx, line, position, mode, nlines, tabflag);
  // Each listing line gets a math formula of its own, closed at the line's end, so a continued
  // expression becomes several. A break inside a formula comes after a sign, as in "+" before
  // .00189435. Exponents lose their padding: 1E-05 becomes 10 to the -5, and E+00 vanishes.
  EXPECT_EQ(h.document(), "\\begin{description}      %% symbol list begin\n"
                          "\\item R        = $8.31451000$ \n"
                          "\\item RTLNP    = $ +{\\rm R}\\,\\,T\\,\\ln(1\\cdot~10^{-5}\\,\\,P)$ \n"
                          "\\item GHSERCR  = \n"
                          "\\begin{description}        %% T-range begin\n"
                          "\\item $  298.15 \\leq \\ T< 2180.00:$ \n"
                          "$ -8856.94 +157.48\\,\\,T -26.908\\,\\,T\\,~\\ln(\\,T) + \n"
                          ".00189435\\,\\,T^{2}\\ $ \n"
                          "$ -1.47721\\cdot~10^{-6}\\,\\,T^{3}\\  +139250\\,\\,T^{-1}\\ $ \n"
                          "\\item $  2180.00 \\leq \\ T< 6000.00:$ \n"
                          "$ -34869.344 +344.18\\,\\,T -50\\,\\,T\\,~\\ln(\\,T) - \n"
                          "2.88526\\cdot~10^{32}\\,\\,T^{-9}\\ $ \n"
                          "\\end{description}         %% T-range end\n"
                          "\\end{description}      %% symbols list end\n");
  // Counts the lines taken from the reader: two items, two range lines, one continuation and the
  // closing blank line. The first line, passed in by the caller, is not counted.
  EXPECT_EQ(nlines, 6);
  EXPECT_EQ(position, 81);
  EXPECT_TRUE(line.blank());
  EXPECT_EQ(h.term.str(), "");
}

TEST(Fun2latex, FunctionListItemsAndUnderscores) {
  // A following item closes the open range list; "_" in a name is escaped
  // in the text-mode item line only; a blank first line is an item too.
  Harness h("   1 UN_ASS   20000000 +0\n"
            "   2 F        20000000\n"
            "       298.15<T< 500.00: +1\n"
            "   3 ABC_1    20000000 +ABC_1\n"
            "\n");
  Line line("");
  int position = 1, nlines = 0;
  fun2latex(h.ctx, line, position, 1, nlines, 0);
  // The name field is eight characters wide, so a blank line gives eight blanks before " =". The
  // backslash put before "_" comes on top of that width: UN_ASS keeps its two blanks of padding.
  EXPECT_EQ(h.document(), "\\begin{description}      %% symbol list begin\n"
                          "\\item " +
                              std::string(8, ' ') + " = \n" + // blank first line: a blank name
                              "\\item UN\\_ASS   = $ +0$ \n"
                              "\\item F        = \n"
                              "\\begin{description}        %% T-range begin\n"
                              "\\item $  298.15 \\leq \\ T< 500.00:$ \n"
                              "$ +1$ \n"
                              "\\end{description}         %% T-range end\n"
                              "\\item ABC\\_1    = $ +{\\rm ABC\\_1}$ \n"
                              "\\end{description}      %% symbols list end\n");
}

// A name beyond ASCII: set as source text, with one note on the function
// at its line.
TEST(Fun2latex, NameBeyondAsciiAsSourceText) {
  // The name is six bytes long (one, two and three for its characters) and is padded by bytes, so
  // that 20000000 starts in the same column as in the ASCII lists.
  Harness h("   1 G\xCF\x83\xE6\xAD\x8C   20000000 +0\n\n");
  Line line("");
  int position = 1, nlines = 0;
  fun2latex(h.ctx, line, position, 1, nlines, 0);
  EXPECT_NE(h.document().find("\\item G\\ensuremath{\\sigma}[U+6B4C]   = $"), std::string::npos) << h.document();
  // Sigma has a LaTeX form and raises no note; only U+6B4C does.
  ASSERT_EQ(h.ctx.notes.size(), 1u);
  EXPECT_EQ(h.ctx.notes[0].line, 1);
  EXPECT_EQ(h.ctx.notes[0].text, "function G\xCF\x83\xE6\xAD\x8C: U+6B4C has no LaTeX form; set as [U+6B4C]");
}

// Limits beyond ASCII, which math mode cannot take as they stand: set as
// source text, with a note.
TEST(Fun2latex, LimitsBeyondAsciiAsSourceText) {
  Harness h("    G(LIQUID,CU;0)  = +1\n");
  Line line("    G(LIQUID,NI;0)  = 298.15<T< 1000.00\xC3\xA9\xE6\xAD\x8C: +1");
  int position = line.find('=') + 1, nlines = 0;
  fun2latex(h.ctx, line, position, 2, nlines, 0);
  // Each foreign character gets a box of its own. The first is kept as it is and the second is
  // replaced by its code, so only the second is noted.
  EXPECT_NE(h.document().find("\\item $ 298.15 \\leq \\ T< 1000.00\\mbox{\xC3\xA9}\\mbox{[U+6B4C]}:$ \n"),
            std::string::npos)
      << h.document();
  ASSERT_EQ(h.ctx.notes.size(), 1u);
  EXPECT_EQ(h.ctx.notes[0].text, "a range's limits: U+6B4C has no LaTeX form; set as [U+6B4C]");
}

TEST(Fun2latex, ParameterExpressionWithRanges) {
  Harness h("       1000.00<T< 6000.00: +400-5*T\n"
            "    G(LIQUID,CU;0)  = +1\n");
  Line line("    G(LIQUID,NI;0)-H298(FCC_A1,NI;0)  = 298.15<T< 1000.00: +1641.6-9.3*T");
  int position = line.find('=') + 1, nlines = 0;
  fun2latex(h.ctx, line, position, 2, nlines, 0);
  // The first range opens the description list and the second only adds an item. The list is
  // closed once the next parameter's line shows that no further range follows.
  EXPECT_EQ(h.document(), "\\begin{description}        %% T-range begin\n"
                          "\\item $ 298.15 \\leq \\ T< 1000.00:$ \n"
                          "$ +1641.6 -9.3\\,\\,T$ \n"
                          "\\item $1000.00 \\leq \\ T< 6000.00:$ \n"
                          "$ +400 -5\\,\\,T$ \n"
                          "\\end{description}         %% T-range end\n");
  // The line of the next parameter has been read but not used, and is left for the caller. Columns
  // count from 1: after four blanks its "G(" stands in columns 5 and 6.
  EXPECT_EQ(position, 5);
  EXPECT_EQ(line.cols(5, 6), "G(");
  // Two lines were read: the second range and the next parameter that ended the expression.
  EXPECT_EQ(nlines, 2);
}

TEST(Fun2latex, TableCellRowPerRange) {
  struct Case {
    const char* name;
    std::string rest; // the lines after the parameter line
    std::string doc;
  };
  // The limits of the first range appear only if a second range follows, so they depend on lines
  // read later. With several ranges each has its own row, and rows after the first begin with "& &
  // " to leave two columns empty. A continuation such as +2*T stays in the row of its range,
  // before the closing "\\".
  const Case cases[] = {
      {"one range: not shown", "       +2*T\n\n", "$ +318 -7.3318\\,\\,T$ \n$ +2\\,\\,T$ \n\\\\\n"},
      {"two ranges: a row each", "       1000.00<T< 3000.00: +7000-5*T\n\n",
       "$ 298.15 \\leq \\ T< 1000.00:$ \n$ +318 -7.3318\\,\\,T$ \n\\\\\n"
       "& & \n$1000.00 \\leq \\ T< 3000.00:$ \n$ +7000 -5\\,\\,T$ \n\\\\\n"},
      {"three ranges, a continuation, then the next parameter",
       "       +2*T\n       1000.00<T< 3000.00: +7000\n       3000.00<T< 6000.00: +1\n    L(X,A,B;1) = +1\n",
       "$ 298.15 \\leq \\ T< 1000.00:$ \n$ +318 -7.3318\\,\\,T$ \n$ +2\\,\\,T$ \n\\\\\n"
       "& & \n$1000.00 \\leq \\ T< 3000.00:$ \n$ +7000$ \n\\\\\n"
       "& & \n$3000.00 \\leq \\ T< 6000.00:$ \n$ +1$ \n\\\\\n"},
  };
  for (const Case& c : cases) {
    Harness h(c.rest);
    Line line("    L(LIQUID,CR,NI;0)  = 298.15<T< 1000.00: +318-7.3318*T");
    int position = 25, nlines = 0; // where par2latex hands an L expression over
    fun2latex(h.ctx, line, position, 2, nlines, 1);
    EXPECT_EQ(h.document(), c.doc) << c.name;
  }
}

TEST(Fun2latex, ContinuationWithoutRangeAndRangeWithoutColon) {
  Harness h("       -5*T\n"
            "       300<T< 400\n"
            "\n");
  Line line("    TC(BCC,FE;0)  = +1043");
  // Column 20 is the first one after the "=", which stands in column 19.
  int position = 20, nlines = 0;
  fun2latex(h.ctx, line, position, 2, nlines, 0);
  // Without ":" the rest of the line is the upper bound and the range has
  // no expression.
  EXPECT_EQ(h.document(), "$ +1043$ \n"
                          "$ -5\\,\\,T$ \n"
                          "\\begin{description}        %% T-range begin\n"
                          "\\item $300 \\leq \\ T< 400$ \n"
                          "\\end{description}         %% T-range end\n");
}

TEST(Fun2latex, Failures) {
  {
    // An item line holding a range stops at its "<".
    Harness h("\n");
    // In mode 1 a range has to stand on a line below its item, as for GHSERCR in the first test.
    // Here 300 is taken as the start of the expression, and the "<" after it cannot be read.
    Line line("   1 F        20000000 300<T< 400: +1");
    int position = 1, nlines = 0;
    EXPECT_THROW(fun2latex(h.ctx, line, position, 1, nlines, 0), Stop);
    EXPECT_EQ(h.term.str(), " Unrecognized character: <\n");
  }
  {
    // The listing ends inside the function list.
    Harness h("   2 G        20000000 +1\n");
    Line line("   1 F        20000000 +1");
    int position = 1, nlines = 0;
    EXPECT_THROW(fun2latex(h.ctx, line, position, 1, nlines, 0), IoFailure);
  }
}

} // namespace
} // namespace vellum
