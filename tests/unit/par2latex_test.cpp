/*
 * Runs par2latex on the parameter lines of one phase and checks the LaTeX it writes, the notes and
 * terminal messages it leaves, and the exceptions that stop it. A run sets the elements and the
 * phase name in a fresh Harness, passes the phase's first line in as a Line already read, and
 * leaves the other lines in h.in for par2latex to fetch. The render helper does these steps, while
 * the early-return test does them by hand because it looks at the caller's line and position
 * afterwards. Expected documents are joined from shared string constants and compared exactly,
 * blanks and newlines included.
 */
#include <gtest/gtest.h>

#include "base/errors.hpp"
#include "harness.hpp"
#include "parameters/par2latex.hpp"

namespace vellum {
namespace {

using test::Harness;

// The fixed pieces of a phase's document. The blanks before each %% and at the line starts are
// part of the output, so realigning them here breaks the comparisons.
const std::string kBegin = "\\begin{description}       %% endmember begin\n";
const std::string kEndList = "\\end{description}             %% endmember end\n";
// Two lines for the step from end members to interactions: the list is closed, then the table
// opened. A phase without end members before its first interaction has no list to close, so such
// cases cut this string after its first newline and expect the tabular line alone.
const std::string kSwitch = " \\end{description}            %% endmembers end\n"
                            " \\begin{tabular}{lcl}  %% excess parameters end\n";
const std::string kEndTable = "\\end{tabular}         %% excess parameters end\n";
// Ends a phase even when it has no parameters: the listing "\n" gives this text and nothing else.
const std::string kEnd = "%%%%%%%%%%% end of phase %%%%%%%%%%\n\\vspace{3mm}\n \n\\noindent\n";

// One run and its expected result. Tests that need only the input pass an empty doc, since render
// never reads name or doc.
struct Phase {
  const char* name;
  // The list does not own its strings. They live as long as the Phase initialised with the braces,
  // or to the end of the full expression for a temporary passed to render, so a copy of a Phase
  // must not outlive the original.
  std::initializer_list<std::string> elements;
  // LaTeX text for the superscript, independent of the phase name in the listing: G(AL2CU_C16,...)
  // with "\\theta" here is set as G^{\rm \theta}.
  const char* phase;
  std::string listing; // the phase's parameter lines, first line first
  std::string doc;     // what par2latex writes
};

// Returns the whole document of one phase. The caller supplies the Harness so that it can still
// read the terminal text and the notes after the call, also when par2latex throws. nlines must be
// set to 0 before, as the messages and checks on it count from there.
std::string render(const Phase& c, Harness& h, int& nlines) {
  // "fcc" is what reference terms show as their state, whatever phase the listing names:
  // H298(BCC_A2,CR;0) comes out as H^{\rm fcc}_{\rm Cr}.
  h.system(c.elements, "fcc");
  h.phase(c.phase);
  // The listing must contain a newline. Without one, find gives npos, first becomes the whole
  // text, and npos + 1 wraps to 0, so h.in would hold the same text again.
  std::string first = c.listing.substr(0, c.listing.find('\n'));
  h.in.str(c.listing.substr(c.listing.find('\n') + 1));
  Line line(first);
  int position = 1, mode = 0;
  par2latex(h.ctx, line, position, mode, nlines);
  return h.document();
}

// A comma inside a sublattice makes a parameter an interaction and opens the table; from then on
// end members become rows too. In the two-digit case, TC(...;12) comes before the table and is an
// item with \circ instead of its order, L(...;11) opens the table as $^{11}L, and
// G(...;10)-H298(...) after it is a row $^{10}G without its reference term. One-digit orders take
// no braces, as in $^0L.
TEST(Par2latex, EndMemberAndExcessRecords) {
  const Phase cases[] = {
      {"G with one reference term",
       {"CR", "NI"},
       "Liquid",
       "    G(LIQUID,CR;0)-H298(BCC_A2,CR;0)  = +24339.955-11.420225*T+GHSERCR\n\n",
       kBegin +
           "\\item $~^{\\circ}G^{\\rm Liquid}_{\\rm Cr}-~^{\\circ}H^{\\rm fcc}_{\\rm Cr}  \n"
           "$ = \\hspace{3mm}\n"
           "$ +24339.955 -11.420225\\,\\,T +{\\rm GHSERCR}$ \n" +
           kEndList + kEnd},
      {"TC record ends at the brace",
       {"CR", "NI"},
       "bcc",
       "    TC(BCC_A2,CR:VA;0)  = -311.5\n\n",
       kBegin + "\\item $~^{\\circ}{T_{\\!C}}^{\\rm bcc}_{\\rm Cr:VA}$ = \\hspace{3mm}\n$ -311.5$ \n" + kEndList +
           kEnd},
      {"fractional coefficients, elements past the third",
       {"AL", "CR", "FE", "NI", "W"},
       "fcc",
       "    G(X,NI:W;0)-.75 H298(FCC_A1,NI;0)-.25 H298(BCC_A2,W;0)  = +1\n    L(X,FE,W:NI;0)  = +2\n\n",
       kBegin +
           "\\item $~^{\\circ}G^{\\rm fcc}_{\\rm Ni:W}-.75~^{\\circ}H^{\\rm fcc}_{\\rm Ni} -.25 \n"
           "~^{\\circ}H^{\\rm fcc}_{\\rm W}  \n$ = \\hspace{3mm}\n$ +1$ \n" +
           kSwitch + "$^0L^{\\rm fcc}_{\\rm Fe,W:Ni}$ & = &  \n$ +2$ \n\\\\\n" + kEndTable + kEnd},
      {"G without reference term",
       {"AL"},
       "Liquid",
       "    G(LIQUID,AL;0)= +GHSERAL\n\n",
       kBegin + "\\item $~^{\\circ}G^{\\rm Liquid}_{\\rm Al} \n$ = \\hspace{3mm}\n$ +{\\rm GHSERAL}$ \n" + kEndList +
           kEnd},
      {"coefficient and the break above 50",
       {"AL", "CU"},
       "\\theta",
       "    G(AL2CU_C16,AL:CU;0)-2 H298(FCC_A1,AL;0)-H298(FCC_A1,CU;0)  = -50000+10*T\n\n",
       kBegin +
           "\\item $~^{\\circ}G^{\\rm \\theta}_{\\rm Al:Cu}-2~^{\\circ}H^{\\rm fcc}_{\\rm Al} - \n"
           "~^{\\circ}H^{\\rm fcc}_{\\rm Cu}  \n"
           "$ = \\hspace{3mm}\n$ -50000 +10\\,\\,T$ \n" +
           kEndList + kEnd},
      {"coefficient with a blank",
       {"CU"},
       "L",
       "    G(L,CU;0)- 2 H298(FCC_A1,CU;0)  = +1\n\n",
       kBegin +
           "\\item $~^{\\circ}G^{\\rm L}_{\\rm Cu}- 2~^{\\circ}H^{\\rm fcc}_{\\rm Cu}  \n$ = \\hspace{3mm}\n$ +1$ \n" +
           kEndList + kEnd},
      {"coefficient at a line end",
       {"AL"},
       "L",
       "    G(L,AL;0)-16\n       H298(FCC_A1,AL;0)  = +1\n\n",
       kBegin +
           "\\item $~^{\\circ}G^{\\rm L}_{\\rm Al}-16~^{\\circ}H^{\\rm fcc}_{\\rm Al}  \n$ = \\hspace{3mm}\n$ +1$ \n" +
           kEndList + kEnd},
      {"a trailing minus is a blank coefficient",
       {"AL"},
       "L",
       "    G(L,AL;0)-\n       H298(FCC_A1,AL;0)  = +1\n\n",
       kBegin +
           "\\item $~^{\\circ}G^{\\rm L}_{\\rm Al}- ~^{\\circ}H^{\\rm fcc}_{\\rm Al}  \n$ = \\hspace{3mm}\n$ +1$ \n" +
           kEndList + kEnd},
      {"unassessed, then the phase goes on",
       {"AL"},
       "Liquid",
       "    G(LIQUID,AL;0)-3 H298(FCC_A1,AL;0)  = *** UNASSESSED\n    TC(LIQUID,AL;0)  = +1\n\n",
       kBegin +
           "\\item $~^{\\circ}G^{\\rm Liquid}_{\\rm Al}-3~^{\\circ}H^{\\rm fcc}_{\\rm Al}  \n$ = \\hspace{3mm}\n"
           " UNASSESSED \n"
           "\\item $~^{\\circ}{T_{\\!C}}^{\\rm Liquid}_{\\rm Al}$ = \\hspace{3mm}\n$ +1$ \n" +
           kEndList + kEnd},
      {"stars without blank: the expression follows",
       {"CU"},
       "L",
       "    G(L,CU;0)-H298(FCC_A1,CU;0)***\n      no sign here\n    X = +2\n\n",
       kBegin +
           "\\item $~^{\\circ}G^{\\rm L}_{\\rm Cu}-~^{\\circ}H^{\\rm fcc}_{\\rm Cu}  \n$ = \\hspace{3mm}\n$ +2$ \n" +
           kEndList + kEnd},
      {"constituents: element, VA, carbon, foreign symbol",
       {"C", "FE"},
       "M",
       "    G(M,FE:C:VA:AL;0)  = +1\n\n",
       kBegin + "\\item $~^{\\circ}G^{\\rm M}_{\\rm Fe:C:VA:AL} \n$ = \\hspace{3mm}\n$ +1$ \n" + kEndList + kEnd},
      {"empty constituents",
       {"AL"},
       "L",
       "    G(L,AL::;0)  = +1\n\n",
       kBegin + "\\item $~^{\\circ}G^{\\rm L}_{\\rm Al::} \n$ = \\hspace{3mm}\n$ +1$ \n" + kEndList + kEnd},
      {"unfinished array: next line is a parameter",
       {"AL", "CU"},
       "Liquid",
       "    TC(LIQUID,AL:CU\n    BMAGN(LIQUID,AL;0)  = +1\n\n",
       kBegin +
           "\\item $~^{\\circ}{T_{\\!C}}^{\\rm Liquid}_{\\rm Al:}$\n"
           "\\item $~^{\\circ}\\beta^{\\rm Liquid}_{\\rm Al}$ = \\hspace{3mm}\n$ +1$ \n" +
           kEndList + kEnd},
      {"unfinished array in the table",
       {"AL", "CU"},
       "Liquid",
       "    L(LIQUID,AL,\n    L(LIQUID,AL,CU;1)  = +2\n\n",
       kSwitch.substr(kSwitch.find('\n') + 1) + "$^0L^{\\rm Liquid}_{\\rm Al,}$\n" +
           "$^1L^{\\rm Liquid}_{\\rm Al,Cu}$ & = &  \n$ +2$ \n\\\\\n" + kEndTable + kEnd},
      {"interactions after end members",
       {"CR", "NI"},
       "Liquid",
       "    G(LIQUID,CR;0)  = +1\n    L(LIQUID,CR,NI;0)  = +318-7.3318*T\n    L(LIQUID,CR,NI;1)  = +16941-6.3696*T\n\n",
       kBegin + "\\item $~^{\\circ}G^{\\rm Liquid}_{\\rm Cr} \n$ = \\hspace{3mm}\n$ +1$ \n" + kSwitch +
           "$^0L^{\\rm Liquid}_{\\rm Cr,Ni}$ & = &  \n$ +318 -7.3318\\,\\,T$ \n\\\\\n"
           "$^1L^{\\rm Liquid}_{\\rm Cr,Ni}$ & = &  \n$ +16941 -6.3696\\,\\,T$ \n\\\\\n" +
           kEndTable + kEnd},
      {"orders of two digits, in a row head and an end member",
       {"CO", "NB"},
       "Laves",
       "    TC(LAVES,CO:NB;12)  = +1\n"
       "    L(LAVES_C14,CO,NB:NB;11)  = +20-T\n"
       "    G(LAVES_C14,CO:NB;10)-H298(FCC_A1,CO;0)  = +3\n\n",
       kBegin + "\\item $~^{\\circ}{T_{\\!C}}^{\\rm Laves}_{\\rm Co:Nb}$ = \\hspace{3mm}\n$ +1$ \n" + kSwitch +
           "$^{11}L^{\\rm Laves}_{\\rm Co,Nb:Nb}$ & = &  \n$ +20 -\\,T$ \n\\\\\n"
           "$^{10}G^{\\rm Laves}_{\\rm Co:Nb}$ & = &  \n$ +3$ \n\\\\\n" +
           kEndTable + kEnd},
      {"species names with LaTeX's own characters",
       {"C", "H"},
       "Gas",
       "    G(GAS,C4H4_1_3;0)  = +1\n    L(GAS,C1H2_X,C#2;0)  = +2\n\n",
       kBegin + "\\item $~^{\\circ}G^{\\rm Gas}_{\\rm C4H4\\_1\\_3} \n$ = \\hspace{3mm}\n$ +1$ \n" + kSwitch +
           "$^0L^{\\rm Gas}_{\\rm C1H2\\_X,C\\#2}$ & = &  \n$ +2$ \n\\\\\n" + kEndTable + kEnd},
      {"carry-over into the row head, then G and UNASSESSED rows",
       {"AL", "CU"},
       "\\sigma",
       "    L(SIGMA,AL:AL,CU;0)  = +1\n"
       "    L(SIGMA,AL,CU:CU;3)  = +2\n"
       "    BMAGN(SIGMA,AL,CU:CU;1)  = +3\n"
       "    G(SIGMA,AL;0)-H298(FCC_A1,AL;0)  = +GHSERAL\n"
       "    G(SIGMA,CU;0)-H298(FCC_A1,CU;0)  = *** UNASSESSED\n\n",
       kSwitch.substr(kSwitch.find('\n') + 1) + "$^0L^{\\rm \\sigma}_{\\rm Al:Al,Cu}$ & = &  \n$ +1$ \n\\\\\n" +
           "$^3L^{\\rm \\sigma}_{\\rm Al,Cu:Cu}$ & = &  \n$ +2$ \n\\\\\n" +
           "$^1\\beta^{\\rm \\sigma}_{\\rm Al,Cu:Cu}$ & = &  \n$ +3$ \n\\\\\n" +
           "$^0G^{\\rm \\sigma}_{\\rm Al}$ & = &  \n$ +{\\rm GHSERAL}$ \n\\\\\n" +
           "$^0G^{\\rm \\sigma}_{\\rm Cu}$ & = &  UNASSESSED \n\\\\\n" + kEndTable + kEnd},
      {"TC interaction in a later sublattice",
       {"CR", "NI"},
       "bcc",
       "    TC(BCC_A2,CR,NI:VA;0)  = +1\n\n",
       kSwitch.substr(kSwitch.find('\n') + 1) + "$^0{T_{\\!C}}^{\\rm bcc}_{\\rm Cr,Ni:VA}$ & = &  \n$ +1$ \n\\\\\n" +
           kEndTable + kEnd},
      {"no parameters: the list is left out", {"AL"}, "L", "\n", kEnd},
      {"unknown identifiers are set upright",
       {"CR", "NI"},
       "bcc",
       "    NT(BCC_A2,CR:VA;0)  = -311.5\n    MQ&FE(BCC_A2,CR:VA;0)  = +1\n"
       "    L(BCC_A2,CR,NI:VA;0)  = +2\n    GD%$#(BCC_A2,CR,NI:VA;1)  = +3\n\n",
       kBegin + "\\item $~^{\\circ}{\\rm NT}^{\\rm bcc}_{\\rm Cr:VA}$ = \\hspace{3mm}\n$ -311.5$ \n" +
           "\\item $~^{\\circ}{\\rm MQ\\&FE}^{\\rm bcc}_{\\rm Cr:VA}$ = \\hspace{3mm}\n$ +1$ \n" + kSwitch +
           "$^0L^{\\rm bcc}_{\\rm Cr,Ni:VA}$ & = &  \n$ +2$ \n\\\\\n" +
           "$^1{\\rm GD\\%\\$\\#}^{\\rm bcc}_{\\rm Cr,Ni:VA}$ & = &  \n$ +3$ \n\\\\\n" + kEndTable + kEnd},
  };
  for (const Phase& c : cases) {
    // A new Harness for each case, so that the document and terminal text of one phase cannot show
    // up in the next.
    Harness h;
    int nlines = 0;
    EXPECT_EQ(render(c, h, nlines), c.doc) << c.name;
    // A phase that is set without an error writes nothing to the terminal, unassessed and
    // unfinished parameters included.
    EXPECT_EQ(h.term.str(), "") << c.name;
  }
}

// A kind and a constituent beyond ASCII: set as source text (in a box or
// \ensuremath, which math takes without amsmath), one note on the
// parameter at its line.
TEST(Par2latex, NamesBeyondAsciiAsSourceText) {
  Harness h;
  int nlines = 0;
  // Sigma has a LaTeX form and the other character has none, so both go into the document but only
  // U+6B4C is noted.
  const std::string doc =
      render({"", {"CR"}, "bcc", "    X\xCF\x83(BCC_A2,CR:H\xE6\xAD\x8C;0)  = -311.5\n\n", ""}, h, nlines);
  EXPECT_NE(doc.find("{\\rm X\\ensuremath{\\sigma}}^{\\rm bcc}_{\\rm Cr:H\\mbox{[U+6B4C]}}"), std::string::npos) << doc;
  // ASSERT rather than EXPECT, because notes[0] is read next and an empty list would be indexed
  // out of range.
  ASSERT_EQ(h.ctx.notes.size(), 1u);
  EXPECT_EQ(h.ctx.notes[0].line, 0);
  EXPECT_EQ(h.ctx.notes[0].text,
            "parameter X\xCF\x83(BCC_A2,CR:H\xE6\xAD\x8C;0): U+6B4C has no LaTeX form; set as [U+6B4C]");
}

// A reference term may go on to the next line after its parenthesis, a comma, a semicolon or its
// coefficient, and the last case also drops the blanks around "=". Each must give the document of
// the unbroken listing, so the expected text comes from par2latex itself.
TEST(Par2latex, BrokenTermsGiveTheUnbrokenRecords) {
  const std::string whole = "    G(L,AL:CU;0)-H298(FCC_A1,AL;0)-2 H298(FCC_A1,CU;0)  = +1\n\n";
  const char* broken[] = {
      "    G(L,AL:CU;0)-H298(\n    FCC_A1,AL;0)-2 H298(FCC_A1,CU;0)  = +1\n\n",
      "    G(L,AL:CU;0)-H298(FCC_A1,\n    AL;0)-2 H298(FCC_A1,CU;0)  = +1\n\n",
      "    G(L,AL:CU;0)-H298(FCC_A1,AL;\n    0)-2 H298(FCC_A1,CU;0)  = +1\n\n",
      "    G(L,AL:CU;0)-H298(FCC_A1,AL;0)-2\n    H298(FCC_A1,CU;0)  = +1\n\n",
      "    G(L,AL:CU;0)-H298(FCC_A1,AL;0)-2 H298(FCC_A1,CU;\n    0)=+1\n\n",
  };
  Harness ref;
  int n0 = 0;
  const std::string want = render({"whole", {"AL", "CU"}, "L", whole, ""}, ref, n0);
  // Makes sure the reference run really set the second term with its coefficient 2 and the line
  // break before it. Otherwise the comparisons below could pass on documents that all lack the
  // term.
  EXPECT_NE(want.find(" -2 \n~^{\\circ}H^{\\rm fcc}_{\\rm Cu}  \n"), std::string::npos) << want;
  for (const char* b : broken) {
    Harness h;
    int nlines = 0;
    EXPECT_EQ(render({"broken", {"AL", "CU"}, "L", b, ""}, h, nlines), want) << b;
    // Two lines are read from h.in: the continuation and the blank line that ends the phase. The
    // first line is not counted.
    EXPECT_EQ(nlines, 2) << b;
  }
}

// With no end member before it, the interaction opens the table at once: the first output line is
// the tabular line, with no \end{description} ahead of it.
TEST(Par2latex, PhaseStartingWithAnInteraction) {
  Harness h;
  int nlines = 0;
  std::string doc = render({"", {"CR", "NI"}, "Liquid", "    L(LIQUID,CR,NI;0)  = +1\n\n", ""}, h, nlines);
  EXPECT_EQ(doc.substr(0, doc.find('\n') + 1), " \\begin{tabular}{lcl}  %% excess parameters end\n");
}

// Input that stops the program with a Stop. A symbol outside the system is kept in capitals as a
// constituent, like AL in the first test's case with C and FE, but the ZN of an H298 term ends the
// run with a message in the exception and none on the terminal.
TEST(Par2latex, Stops) {
  struct Case {
    const char* listing;
    const char* message;
    // The line number in this text counts lines read from h.in: 0 while still on the caller's
    // line, 1 once a continuation line has been fetched, as in the last case.
    const char* term;
  };
  const Case cases[] = {
      {"    G(LIQUID,AL;0)+H298(FCC_A1,AL;0)  = +1\n\n", "error in G parameter", " Error in G parameter on line  0\n"},
      {"    G(LIQUID,ZN;0)-H298(HCP_A3,ZN;0)  = +1\n\n", "unkown element", ""},
      // The scan would come back to the same column: rejected, never a loop.
      {"    G(LIQUID,AL;0)-H298\n(FCC_A1,AL;0)  = +1\n\n", "error in G parameter",
       " Error in G parameter on line  0\n"},
      {"    G(LIQUID,AL;0)-2 H298\n(FCC_A1,AL;0)  = +1\n\n", "error in G parameter",
       " Error in G parameter on line  0\n"},
      {"    G(LIQUID,AL;0)-2\n      H298 (FCC_A1,AL;0) x\n", "error in G parameter",
       " Error in G parameter on line  1\n"},
  };
  for (const Case& c : cases) {
    Harness h;
    int nlines = 0;
    try {
      render({"", {"AL", "CU"}, "Liquid", c.listing, ""}, h, nlines);
      // Reached only if render returns. It records the failure and lets the loop go on to the
      // remaining cases, while an exception of another type would leave the loop and end the test.
      ADD_FAILURE() << c.listing << " did not stop";
    } catch (const Stop& stop) {
      EXPECT_EQ(stop.message, c.message) << c.listing;
    }
    // Checked after the catch, since the terminal text is written before the exception leaves
    // par2latex.
    EXPECT_EQ(h.term.str(), c.term) << c.listing;
  }
}

// An array without a comma makes par2latex return early. It still writes the phase's end, and the
// caller's line and position stay as they were passed in.
TEST(Par2latex, EarlyReturnEndsThePhaseAndLeavesTheCallersLine) {
  struct Case {
    // first carries no newline here, as it goes straight into a Line instead of through render.
    std::string first, rest, doc;
  };
  const Case cases[] = {
      {"    G(NOCOMMA;0)  = +1", "\n", kEnd},
      // The list was opened by an item before: it is closed.
      {"    TC(L,AL;0)  = +1", "    G(NOCOMMA;0)  = +1\n",
       kBegin + "\\item $~^{\\circ}{T_{\\!C}}^{\\rm L}_{\\rm Al}$ = \\hspace{3mm}\n$ +1$ \n" + kEndList + kEnd},
  };
  for (const Case& c : cases) {
    Harness h;
    h.system({"AL"});
    h.phase("L");
    h.in.str(c.rest);
    Line line(c.first);
    // A copy taken before the call to compare with. In the second case the line that causes the
    // return is read from h.in, and the caller must still hold the TC line, not that later one.
    const Line before = line;
    int position = 1, mode = 0, nlines = 0;
    par2latex(h.ctx, line, position, mode, nlines);
    EXPECT_EQ(line.cols(1, 80), before.cols(1, 80)) << c.first;
    EXPECT_EQ(position, 1) << c.first;
    EXPECT_EQ(h.document(), c.doc) << c.first;
  }
}

// The input runs out at three places. Whether that ends the phase or throws depends on what
// par2latex was looking for when it asked for the next line.
TEST(Par2latex, EndOfListing) {
  {
    // Inside a reference term: the phase ends normally, the item is lost.
    Harness h;
    int nlines = 0;
    // Not even kBegin is written, though the phase starts with an end member. With the term on the
    // next line, the same trailing minus gives a full item in the first test.
    EXPECT_EQ(render({"", {"AL"}, "L", "    G(L,AL;0)-\n", ""}, h, nlines), kEnd);
  }
  {
    // Looking for the "=" of a G parameter: a failure.
    Harness h;
    int nlines = 0;
    // The stars end the reference terms, and the search for "=" then passes over whole lines until
    // it finds one. Here no line is left to search.
    EXPECT_THROW(render({"", {"AL"}, "L", "    G(L,AL;0)***\n", ""}, h, nlines), IoFailure);
  }
  {
    // After the unfinished array.
    Harness h;
    int nlines = 0;
    // After an array cut off at the line end, the next line is taken as a new parameter, so one
    // has to exist; even a listing's closing blank line is absent here.
    EXPECT_THROW(render({"", {"AL"}, "L", "    G(L,AL\n", ""}, h, nlines), IoFailure);
  }
}

} // namespace
} // namespace vellum
