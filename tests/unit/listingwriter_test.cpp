/*
 * Turns small TDB databases into listings with the fixture's prepared() and looks for exact pieces
 * of the text that results. Each test checks the verdict and its reports as well as the listing:
 * Complete when everything could be written, Partial when a parameter had to be left out. Much of
 * it is about the width of 80 columns: where a line may break, and what happens to a term that
 * cannot be broken. The expected pieces contain their blanks and line ends, so a change of layout
 * shows up here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tdb/listingwriter.hpp"
#include "tdbfixture.hpp"

namespace vellum::tdb {
namespace {

using namespace test;

TEST(Writer, ReferenceTermsRangesAndLongLines) {
  const Prepared p = prepared(kDb, "x.tdb", {{"AL", "CU"}, false});
  ASSERT_EQ(p.verdict.kind, Verdict::Complete) << said(p.verdict.reports);
  const std::string& l = p.listing;
  // The line breaks before +GHSERCU because it is full: up to GHSERAL it takes 77 columns, and the
  // 8 characters more would make 85. The rest goes on after seven blanks.
  EXPECT_NE(l.find("    G(THETA,AL:CU;0)-2 H298(FCC_A1,AL;0)-H298(FCC_A1,CU;0)  = -5000+2*GHSERAL\n"
                   "       +GHSERCU\n"),
            std::string::npos)
      << l;
  // One species alone gives the terms of its formula: AL2CU counts 2 AL and 1 CU.
  EXPECT_NE(l.find("    G(LIQUID,AL2CU;0)-2 H298(FCC_A1,AL;0)-H298(FCC_A1,CU;0)  = +GHSERCU\n"), std::string::npos);
  EXPECT_NE(l.find("    L(LIQUID,AL,CU;0)  = +FP1\n"), std::string::npos);
  EXPECT_NE(l.find("   6 FP1      20000000 +6\n"), std::string::npos) << l;

  // Long lines continue: a long expression before a sign, a long reference
  // head between its terms, a long constituent list after a separator.
  std::string big = " ELEMENT VA VACUUM 0 0 0 !\n";
  // The expression grows by a term of 19 characters for each of the 14 symbols, to 2+14*19 = 268
  // characters, so it needs several lines.
  std::string list, array, expr = "+1";
  const char* syms[] = {"AA", "BB", "CC", "DD", "EE", "FF", "GG", "HH", "II", "JJ", "KK", "LL", "MM", "NN"};
  for (const char* s : syms) {
    big += std::string(" ELEMENT ") + s + " SOME_LONG_REFERENCE_PHASE 1 2 3 !\n";
    list += std::string(s) + "LONGSPECIESNAME,";
    big += std::string(" SPECIES ") + s + "LONGSPECIESNAME " + s + " !\n";
    expr += "+123456.789*T*LN(T)";
  }
  // Drops the comma after the last name, since the text added next begins with a comma of its own.
  list.pop_back();
  big += " PHASE P % 3 .25 .5 .25 !\n CONSTITUENT P :" + list + ",AA:" + list + ",CC: AA,VA : !\n";
  big += " PARAMETER G(P,AALONGSPECIESNAME:BBLONGSPECIESNAME:AA;0) 298.15 " + expr + "; 6000 N !\n";
  big += " PARAMETER G(P,AA:CC:VA;1) 300 +1; 700 Y +2; 6000 N !\n";
  const Prepared q = prepared(big, "big.tdb");
  ASSERT_EQ(q.verdict.kind, Verdict::Complete) << said(q.verdict.reports);
  int continued = 0;
  for (const std::string& line : lines(q.listing)) {
    EXPECT_LE(line.size(), 80u) << line;
    // rfind with position 0 can match only at the start of the line, so this counts the lines that
    // begin with seven blanks.
    continued += line.rfind("       ", 0) == 0;
  }
  EXPECT_GT(continued, 8);
  EXPECT_NE(q.listing.find("-.25 H298(SOME_LONG_REFERENCE_PHASE,AA;0)"), std::string::npos);
  // The 700 of the database ends the first range and begins the second. Limits get two decimals
  // and are filled on the left to seven characters, hence the two blanks before 700.00.
  EXPECT_NE(q.listing.find("  = 300.00<T<  700.00: +1\n       700.00<T< 6000.00: +2\n"), std::string::npos)
      << q.listing;
}

TEST(Writer, IonicLiquidOrdersOfTwoDigitsAndTheDatabasesR) {
  // The database writes 1 and 1 as the sites of IONIC_LIQ, but its reference terms must follow the
  // charges: FE+3 with O-2 takes 2 FE and 3 O. FCC has the same sites and no charged constituents,
  // and there the written counts hold. The database also brings its own R, which must take the
  // place of the usual value in the first row.
  const std::string db = " ELEMENT VA VACUUM 0 0 0 !\n ELEMENT FE BCC_A2 55.8 4489 27.3 !\n"
                         " ELEMENT O 1/2_MOLE_O2(GAS) 16 4341 102.6 !\n"
                         " SPECIES FE+2 FE/+2 !\n SPECIES FE+3 FE/+3 !\n SPECIES O-2 O/-2 !\n"
                         " SPECIES FEO3/2 FE1O1.5 !\n"
                         " FUNCTION R 298.15 +8.3145; 6000 N !\n"
                         " PHASE IONIC_LIQ:Y % 2 1 1 !\n CONSTITUENT IONIC_LIQ:Y :FE+2,FE+3:O-2,VA,FEO3/2: !\n"
                         " PARAMETER G(IONIC_LIQ,FE+2:O-2;0) 298.15 +1; 6000 N !\n"
                         " PARAMETER G(IONIC_LIQ,FE+3:O-2;0) 298.15 +2; 6000 N !\n"
                         " PARAMETER G(IONIC_LIQ,FE+2:VA;0) 298.15 +3; 6000 N !\n"
                         " PARAMETER G(IONIC_LIQ,FEO3/2;0) 298.15 +4; 6000 N !\n"
                         " PARAMETER L(IONIC_LIQ,FE+2,FE+3:O-2;11) 298.15 +5; 6000 N !\n"
                         " PHASE FCC % 2 1 1 !\n CONSTITUENT FCC :FE:O,VA: !\n"
                         " PARAMETER G(FCC,FE:O;0) 298.15 +6; 6000 N !\n";
  const Prepared p = prepared(db);
  ASSERT_EQ(p.verdict.kind, Verdict::Complete) << said(p.verdict.reports);
  // In the first piece the left side with its equals sign reaches column 79, and " +1" would end
  // in column 82, so the expression moves to the next line.
  for (const char* want : {
           // C:A is C_w A_v: Fe2O2, Fe2O3; C:Va and a neutral alone one mole.
           "    G(IONIC_LIQ,FE+2:O-2;0)-2 H298(BCC_A2,FE;0)-2 H298(1/2_MOLE_O2(GAS),O;0)  =\n       +1\n",
           "    G(IONIC_LIQ,FE+3:O-2;0)-2 H298(BCC_A2,FE;0)-3 H298(1/2_MOLE_O2(GAS),O;0)  =\n       +2\n",
           "    G(IONIC_LIQ,FE+2:VA;0)-H298(BCC_A2,FE;0)  = +3\n",
           "    G(IONIC_LIQ,FEO3/2;0)-H298(BCC_A2,FE;0)-1.5 H298(1/2_MOLE_O2(GAS),O;0)  = +4\n",
           "    L(IONIC_LIQ,FE+2,FE+3:O-2;11)  = +5\n",
           // Other phases by their site counts.
           "    G(FCC,FE:O;0)-H298(BCC_A2,FE;0)-H298(1/2_MOLE_O2(GAS),O;0)  = +6\n",
           "   1 R        80000000 +8.3145\n   2 RTLNP    20000000 +R*T*LN(1E-05*P)\n",
       })
    EXPECT_NE(p.listing.find(want), std::string::npos) << want << "\n" << p.listing;
}

// No line passes column 80: a reference term that cannot fit a line of its
// own leaves its parameter out, reported, and the rest is listed.
// A parameter that its lines cannot hold is left out with --keep-going, and
// so are the functions that only it uses.
TEST(Writer, FunctionsOnlyAParameterLeftOutUses) {
  // The 90 digits and *T form one term with no sign inside to break at, so no line can hold it.
  // GONLY is used only by that parameter and GUNDER only by GONLY, so leaving out the parameter
  // must remove both, one through the other.
  const std::string db = " ELEMENT VA VACUUM 0 0 0 !\n ELEMENT AL FCC_A1 1 2 3 !\n ELEMENT ZN HCP_ZN 1 2 3 !\n"
                         " FUNCTION GKEPT 298.15 +1; 6000 N !\n FUNCTION GONLY 298.15 +2+GUNDER#; 6000 N !\n"
                         " FUNCTION GUNDER 298.15 +3; 6000 N !\n"
                         " PHASE L % 1 1 !\n CONSTITUENT L :AL,ZN: !\n"
                         " PARAMETER G(L,AL;0) 298.15 +GKEPT#; 6000 N !\n"
                         " PARAMETER G(L,ZN;0) 298.15 +GONLY#+" +
                         std::string(90, '1') + "*T; 6000 N !\n";
  const Prepared p = prepared(db, "x.tdb", {{}, true});
  EXPECT_EQ(p.verdict.kind, Verdict::Partial);
  EXPECT_NE(said(p.verdict.reports).find("10: parameter G(L,ZN;0): a term too long for a listing line; left out"),
            std::string::npos)
      << said(p.verdict.reports);
  // GKEPT is row 3 because R and RTLNP take the first two rows, although this database defines
  // neither.
  EXPECT_NE(p.listing.find("   3 GKEPT    20000000 +1\n"), std::string::npos) << p.listing;
  EXPECT_EQ(p.listing.find("GONLY"), std::string::npos) << p.listing;
  EXPECT_EQ(p.listing.find("GUNDER"), std::string::npos) << p.listing;
}

TEST(Writer, AReferenceTermTooLongForALine) {
  // With a name of 70 letters the term alone has 6+70+6 = 82 characters, too many even for a line
  // of its own.
  const std::string db = " ELEMENT VA VACUUM 0 0 0 !\n ELEMENT AL " + std::string(70, 'R') +
                         " 1 2 3 !\n"
                         " ELEMENT ZN HCP_ZN 1 2 3 !\n PHASE L % 1 1 !\n CONSTITUENT L :AL,ZN: !\n"
                         " PARAMETER G(L,AL;0) 298.15 +1; 6000 N !\n PARAMETER G(L,ZN;0) 298.15 +2; 6000 N !\n";
  // The check on the chosen database has to say beforehand that something may not fit.
  EXPECT_FALSE(fitsalways(*choosefrom(db, {})));
  const Prepared p = prepared(db, "x.tdb", {{}, true});
  EXPECT_EQ(p.verdict.kind, Verdict::Partial);
  EXPECT_NE(
      said(p.verdict.reports).find("6: parameter G(L,AL;0): a reference term too long for a listing line; left out"),
      std::string::npos)
      << said(p.verdict.reports);
  // The parameter of ZN comes after the one left out, so this shows that the writing went on past
  // it.
  EXPECT_NE(p.listing.find("    G(L,ZN;0)-H298(HCP_ZN,ZN;0)  = +2\n"), std::string::npos);
  // (The element row is read to column 33 only; its long reference phase
  // has a note of its own.)
  for (const std::string& line : lines(p.listing)) {
    // Parameter lines and their continuations begin with at least four blanks; the element row
    // with the long name does not and so escapes the check.
    if (line.rfind("    ", 0) == 0) {
      EXPECT_LE(line.size(), 80u) << line;
    }
  }
}

} // namespace
} // namespace vellum::tdb
