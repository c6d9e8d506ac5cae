/*
 * Runs elements on small listings and checks what it leaves behind: the records in quire1 and
 * quire2, the title in the document and the message on the terminal. A Harness takes the listing
 * and the text of the phase name table, and gives the context that elements works on. A run ends
 * either with line on the blank that closes the table or with a Stop.
 */
#include <gtest/gtest.h>

#include "base/errors.hpp"
#include "harness.hpp"
#include "listing/elements.hpp"

namespace vellum {
namespace {

using test::Harness;

struct Table {
  const char* name;
  std::string listing;
  int nel;
  std::string title; // the document
  std::string stop;  // empty: no stop
};

TEST(Elements, TableAndTitle) {
  const std::string head = "junk\n ELEMENT STABLE ELEMENT REFERENCE\n";
  const std::string gas = " -1  /-   ELECTRON_GAS\n  0  VA   VACUUM\n";
  // Two rows after the header are skipped, or one if the first is numbered 0. With AL, CU and ZN
  // directly after the header, AL and CU are therefore lost and nel is 1. A title needs at least
  // two elements; below that the document stays empty.
  const Table cases[] = {
      {"binary", head + gas + "  1 AL   FCC_A1\n  2 ZN   HCP_ZN\n\n", 2,
       "\\begin{center}\n{\\Large \\bf System Al--Zn}\n\\end{center}\n", ""},
      {"ternary", head + gas + "  1 AL   FCC_A1\n  2 CU   FCC_A1\n  3 ZN   HCP_ZN\n\n", 3,
       "\\begin{center}\n{\\Large \\bf System Al--Cu--Zn}\n\\end{center}\n", ""},
      {"first row 0: only it is skipped", head + "  0  VA   VACUUM\n  1 C    GRAPHITE\n  2 FE   BCC_A2\n\n", 2,
       "\\begin{center}\n{\\Large \\bf System C--Fe}\n\\end{center}\n", ""},
      {"first row an element: two rows lost", head + "  1 AL   FCC_A1\n  2 CU   FCC_A1\n  3 ZN   HCP_ZN\n\n", 1, "",
       ""},
      {"no element", head + gas + "\n", 0, "", ""},
      {"ELEMENTS is no header", " ELEMENTS\n" + head + gas + "  1 AL   FCC_A1\n\n", 1, "", ""},
      {"blank after the header", head + "\n", 0, "", "error reading element data"},
      {"four elements", head + gas + "  1 AL   A\n  2 CU   A\n  3 ZN   A\n  4 MG   A\n\n", 4,
       "\\begin{center}\n{\\Large \\bf System Al--Cu--Zn--Mg}\n\\end{center}\n", ""},
      {"twelve elements",
       head + gas +
           "  1 AL   A\n  2 B    A\n  3 C    A\n  4 CO   A\n  5 CR   A\n  6 FE   A\n  7 MO   A\n  8 N    A\n"
           "  9 NB   A\n 10 NI   A\n 11 TI   A\n 12 W    A\n\n",
       12, "\\begin{center}\n{\\Large \\bf System Al--B--C--Co--Cr--Fe--Mo--N--Nb--Ni--Ti--W}\n\\end{center}\n", ""},
  };
  for (const Table& c : cases) {
    // A new Harness for each case keeps the records and the document of one case out of the next.
    Harness h(c.listing, "FCC_A1                  fcc\n");
    Line line;
    int nlines = 0;
    try {
      elements(h.ctx, line, nlines);
      // Reached only without a Stop, so a case that expects one fails here instead of passing
      // unnoticed.
      EXPECT_EQ(c.stop, "") << c.name;
      EXPECT_TRUE(line.blank()) << c.name;
    } catch (const Stop& stop) {
      EXPECT_EQ(stop.message, c.stop) << c.name;
    }
    EXPECT_EQ(h.ctx.quire2.nel, c.nel) << c.name;
    EXPECT_EQ(h.document(), c.title) << c.name;
  }
}

TEST(Elements, SharedRecords) {
  Harness h(" ELEMENT\n -1  /-   ELECTRON_GAS\n  0  VA   VACUUM\n  1 AL   FCC_A1\n  2 C    GRAPHITE\n\n",
            "FCC_A1                  fcc\n");
  Line line;
  int nlines = 0;
  elements(h.ctx, line, nlines);
  // The header, four rows and the closing blank line make 6.
  EXPECT_EQ(nlines, 6);
  EXPECT_EQ(h.ctx.quire1.elnam[0], "AL");
  EXPECT_EQ(h.ctx.quire1.eltex[0], "Al");
  EXPECT_EQ(h.ctx.quire2.leltex[0], 2);
  // Symbols are held two characters wide, so the length in leltex is what keeps the padding of "C
  // " out of the title.
  EXPECT_EQ(h.ctx.quire1.eltex[1], "C ");
  EXPECT_EQ(h.ctx.quire2.leltex[1], 1);
  EXPECT_EQ(h.ctx.quire1.refph[1], fit("GRAPHITE", 24));
  EXPECT_EQ(h.ctx.quire1.reftex[0], "fcc");
  EXPECT_EQ(h.ctx.quire2.lreftex[1], 8); // GRAPHITE is not in the table
  EXPECT_EQ(h.document(), "\\begin{center}\n{\\Large \\bf System Al--C}\n\\end{center}\n");
  EXPECT_EQ(h.term.str(), " Phase GRAPHITE                 unknown\n Please add in file \"phnames.lis\"\n");
}

} // namespace
} // namespace vellum
