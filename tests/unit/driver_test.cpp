/*
 * Checks the front end of a run: file names made from the answer, phase names looked up in a
 * table, the element table, and the head of each phase. A Harness supplies the listing and the
 * phase table and collects the document and terminal output, which are compared as exact text. The
 * readers take the current line and a line counter by reference and leave their results in shared
 * records, so the tests also check these. Much of the input is read by column, and blanks in the
 * samples therefore matter.
 */
#include <gtest/gtest.h>

#include "driver/elements.hpp"
#include "driver/base/errors.hpp"
#include "driver/phaseheader.hpp"
#include "driver/run.hpp"
#include "harness.hpp"

namespace vellum {
namespace {

using test::Harness;

TEST(FileNames, ListingAndDocumentNames) {
  struct Case {
    std::string answer, listing, document;
  };
  const std::string n80(80, 'n');
  const std::string n77(77, 'n');
  // The listing name gains ".dat" only if the answer has no point, while the document name is cut
  // at the first point wherever it stands. The answer ends at its first blank. With 77 characters
  // and a blank after them, 80 columns leave room for ".da".
  const Case cases[] = {
      {"alzn", "alzn.dat", "alzn.tex"},
      {"alzn.lis", "alzn.lis", "alzn.tex"},
      {"data.old.txt", "data.old.txt", "data.tex"},
      {"../up/x.dat", "../up/x.dat", ".tex"}, // cut at the first "."
      {"", ".dat", ".tex"},
      {"   alzn", ".dat", ".tex"}, // the first blank is column 1
      {"my file", "my.dat", "my.tex"},
      {"alzn.lis   ", "alzn.lis", "alzn.tex"},     // trailing blanks are no part of it
      {n77, n77 + ".da", n77 + ".tex"},            // past 76 characters ".dat" is cut
      {n80, n80 + ".dat", n80 + ".tex"},           // 80 columns without a blank
      {n80 + "x.dat", n80 + ".dat", n80 + ".tex"}, // past column 80 the answer is cut
  };
  for (const Case& c : cases) {
    FileNames names = filenames(c.answer);
    // The quotes in the message make leading and trailing blanks of the answer visible.
    EXPECT_EQ(names.listing, c.listing) << '"' << c.answer << '"';
    EXPECT_EQ(names.document, c.document) << '"' << c.answer << '"';
  }
}

// The phase name fills columns 1 to 24 and its typeset form columns 25 to 48. FCC_A1 stands twice
// to show that the first line wins.
const std::string kTable = "FCC_A1                  fcc\n"
                           "FCC_A1                  second\n"
                           "HCP_ZN\n"
                           "LIQUID                  Liquid                  ignored after column 48\r\n";

TEST(PhaseNames, LookupAndFallback) {
  struct Case {
    std::string name, form;
    int length;
    std::string term;
  };
  // A name missing from the table falls back to itself with "_" turned into "-", and the terminal
  // says so. A line with a name but no form counts as found: the form is empty, its length 0, and
  // no message appears. Case matters, so fcc_a1 is unknown.
  const Case cases[] = {
      {"FCC_A1", "fcc", 3, ""},
      {"LIQUID", "Liquid", 6, ""}, // CRLF table
      {"HCP_ZN", "", 0, ""},       // a line with only a name
      {"fcc_a1", "fcc-a1", 6, " Phase fcc_a1                   unknown\n Please add in file \"phnames.lis\"\n"},
      {"BCC_A2", "BCC-A2", 6, " Phase BCC_A2                   unknown\n Please add in file \"phnames.lis\"\n"},
  };
  for (const Case& c : cases) {
    Harness h("", kTable);
    std::string form;
    // No lookup returns -1 here, so a length left unset would be noticed.
    std::int32_t length = -1;
    phnamestex(h.names, fit(c.name, 24), form, length);
    // The form comes back padded to 24 columns, and the length tells how much of it counts.
    EXPECT_EQ(form, fit(c.form, 24)) << c.name;
    EXPECT_EQ(length, c.length) << c.name;
    EXPECT_EQ(h.term.str(), c.term) << c.name;
  }
}

TEST(PhaseNames, SeesTheFileAsItIsAtEachLookup) {
  Harness h("", "");
  std::string form;
  std::int32_t length = 0;
  phnamestex(h.names, "SIGMA", form, length);
  EXPECT_EQ(sig(form), "SIGMA");
  // The temporary stream is closed at the end of this statement, so the line is on disk before the
  // next lookup.
  std::ofstream(h.dir.path() / "phnames.lis") << "SIGMA                   \\sigma\n";
  phnamestex(h.names, "SIGMA", form, length);
  EXPECT_EQ(sig(form), "\\sigma");
}

TEST(PhaseNames, MissingFileIsCreatedDirectoryIsAFailure) {
  test::TempDir dir;
  std::ostringstream term;
  // The flag allows a missing table to be created. The lookup then finds nothing, which is no
  // failure.
  PhaseNames made(dir.path() / "phnames.lis", true, term);
  EXPECT_EQ(made.find("X"), nullptr);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "phnames.lis"));

  // Without the flag a missing table is a failure, and no file may be left behind.
  PhaseNames custom(dir.path() / "other.lis", false, term);
  EXPECT_THROW(custom.find("X"), IoFailure);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "other.lis"));

  // create_directory makes no parents, so "sub" has to come first. A directory in the table's
  // place cannot be read, and permission to create does not help.
  std::filesystem::create_directory(dir.path() / "sub");
  std::filesystem::create_directory(dir.path() / "sub" / "phnames.lis");
  PhaseNames folder(dir.path() / "sub" / "phnames.lis", true, term);
  EXPECT_THROW(folder.find("X"), IoFailure);
}

// One element table and what must come of it. The title is empty where none is written, and nel is
// checked even after a stop.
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
  // The first row after the header is dropped, and the second too unless the first is numbered 0.
  // Starting with AL, CU, ZN therefore leaves ZN alone. Two or three elements get a title; none or
  // one passes without it. Four are counted before the stop, so nel is 4.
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
      {"four elements", head + gas + "  1 AL   A\n  2 CU   A\n  3 ZN   A\n  4 MG   A\n\n", 4, "", "max 3 elements"},
  };
  for (const Table& c : cases) {
    Harness h(c.listing, "FCC_A1                  fcc\n");
    Line line;
    int nlines = 0;
    try {
      // If a stop was expected but none comes, the next check fails because c.stop is not empty.
      // An unexpected stop fails in the handler, where its message meets an empty string.
      elements(h.ctx, line, nlines);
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
  // The count covers every line read: the header, four rows and the blank line that ends the
  // table.
  EXPECT_EQ(nlines, 6);
  EXPECT_EQ(h.ctx.quire1.elnam[0], "AL");
  EXPECT_EQ(h.ctx.quire1.eltex[0], "Al");
  // Symbols are kept in two columns, so carbon is "C " and its length 1 tells the typesetter to
  // leave the blank out.
  EXPECT_EQ(h.ctx.quire2.leltex[0], 2);
  EXPECT_EQ(h.ctx.quire1.eltex[1], "C ");
  EXPECT_EQ(h.ctx.quire2.leltex[1], 1);
  EXPECT_EQ(h.ctx.quire1.refph[1], fit("GRAPHITE", 24));
  EXPECT_EQ(h.ctx.quire1.reftex[0], fit("fcc", 24));
  EXPECT_EQ(h.ctx.quire2.lreftex[1], 8); // GRAPHITE is not in the table
  EXPECT_EQ(h.document(), "\\begin{center}\n{\\Large \\bf System Al--C}\n\\end{center}\n");
  // FCC_A1 is in the table and raises no message; only GRAPHITE does.
  EXPECT_EQ(h.term.str(), " Phase GRAPHITE                 unknown\n Please add in file \"phnames.lis\"\n");
}

// One phase head with the formula and sublattice count expected from it.
struct Header {
  const char* name;
  std::string listing; // from the name line on
  std::string formula;
  int nsub;
};

TEST(PhaseHeader, SublatticeFormula) {
  const std::string sub = "  2 SUBLATTICES, SITES  ";
  // Positions are fixed. The list starts in column 19, so one that starts in column 20 is taken as
  // empty. A site number is read from the third character after the colon, which turns "1: 18"
  // into 8 and "1: 3" into nothing. nsub follows the site counts, not the lists: it is 2 with a
  // single list, and 1 for two lists without a colon, which are then joined by "-".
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
      {"lines before are skipped", " X\n\n  text\n    CONSTITUENTS: NB\n\n", "(Nb)", 1},
  };
  for (const Header& c : cases) {
    // phasehead expects the name line to be read already, so the first line is passed in and the
    // harness holds the rest.
    std::string first = c.listing.substr(0, c.listing.find('\n'));
    Harness h(c.listing.substr(c.listing.find('\n') + 1), "FCC_A1                  fcc\n");
    Line line(first);
    int nlines = 0;
    phasehead(h.ctx, line, nlines);
    const std::string title = "{\\large \\bf \\boldmath $\\rm ";
    std::string doc = h.document();
    ASSERT_EQ(doc.substr(0, title.size()), title) << c.name;
    // The marker is 12 characters long. Comparing from behind it leaves the phase name out of the
    // check.
    EXPECT_EQ(doc.substr(doc.find("\\hspace{3mm}") + 12), c.formula + "\n") << c.name;
    EXPECT_EQ(h.ctx.quire2.nsub, c.nsub) << c.name;
    EXPECT_NE(h.term.str().find(doc), std::string::npos) << c.name; // echoed on the terminal
  }
}

TEST(PhaseHeader, TitleLineAndStops) {
  Harness h("  2 SUBLATTICES, SITES  1:  3\n    CONSTITUENTS: AL,ZN : VA\n\n", "FCC_A1                  fcc\n");
  Line line(" FCC_A1");
  int nlines = 0;
  phasehead(h.ctx, line, nlines);
  EXPECT_EQ(h.document(), "{\\large \\bf \\boldmath $\\rm fcc$} \\hspace{3mm}(Al,Zn)$_{1}$(Va)$_{3}$\n");
  EXPECT_EQ(h.term.str(), h.document());
  // Three lines were read from the listing, the closing blank one included; the name line was read
  // before the call and is not counted.
  EXPECT_EQ(nlines, 3);

  // A blank line before the constituents ends the head too early. The stop comes before anything
  // is written, so the document stays empty.
  Harness stop("  2 SUBLATTICES, SITES  1:  3\n\n    CONSTITUENTS: AL\n");
  Line l2(" X");
  EXPECT_THROW(phasehead(stop.ctx, l2, nlines), Stop);
  EXPECT_EQ(stop.document(), "");

  // Here the listing itself ends, which is an input failure and not a stop.
  Harness eof("  2 SUBLATTICES, SITES  1:  3\n");
  Line l3(" X");
  EXPECT_THROW(phasehead(eof.ctx, l3, nlines), IoFailure);
}

TEST(PhaseHeader, OutOfModelInputStaysInBounds) {
  // More sublattices than site counts, long site texts, twenty colons and a
  // constituent list filling the whole buffer.
  std::string many = "  9 SUBLATTICES, SITES  ";
  // Twenty "1:" pairs after the 24 characters of the heading make 64, so all the colons lie within
  // the 80 columns.
  for (int i = 0; i < 20; ++i)
    many += "1:";
  std::string lists = "    CONSTITUENTS: ";
  // The line starts with 18 characters and grows by 4, reaching 78 after fifteen constituents. It
  // ends in a colon, and the list goes on in the next line.
  while (lists.size() < 78)
    lists += "A : ";
  // Formula and nsub are placeholders that are not compared. In the last case 18 and 62 characters
  // fill the line to column 80 with no blank to end the name.
  const Header cases[] = {
      {"twenty colons", " X\n" + many + "\n" + lists + "\n" + std::string(80, 'B') + "\n", "", 0},
      {"long site text", " X\n  2 SUBLATTICES, SITES  123456789012:  3\n    CONSTITUENTS: AL : VA\n\n", "", 0},
      {"no blank", " X\n    CONSTITUENTS: " + std::string(62, 'Z') + "\n" + std::string(80, 'Q') + "\n", "", 0},
  };
  for (const Header& c : cases) {
    std::string first = c.listing.substr(0, c.listing.find('\n'));
    Harness h(c.listing.substr(c.listing.find('\n') + 1));
    Line line(first);
    int nlines = 0;
    phasehead(h.ctx, line, nlines);
    // What is written for such input is left open; the call must return without an exception and
    // produce some text.
    EXPECT_FALSE(h.document().empty()) << c.name;
  }
}

} // namespace
} // namespace vellum
