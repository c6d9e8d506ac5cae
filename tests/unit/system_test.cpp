#include <gtest/gtest.h>

#include <sstream>

#include "tdb/database.hpp"
#include "tdb/frontend.hpp"
#include "tdb/system.hpp"

namespace vellum::tdb {
namespace {

const std::string kDb = " ELEMENT /- ELECTRON_GAS 0 0 0 !\n ELEMENT VA VACUUM 0 0 0 !\n"
                        " ELEMENT AL FCC_A1 26.98 4577.3 28.3 !\n ELEMENT CU FCC_A1 63.5 5004.1 33.2 !\n"
                        " ELEMENT ZN HCP_ZN 65.4 5656.8 41.6 !\n"
                        " SPECIES AL2CU AL2CU1 !\n SPECIES ZN2 ZN2 !\n"
                        " FUNCTION GHSERAL 298.15 +1+GAUX#; 6000 N !\n FUNCTION GAUX 298.15 +2; 6000 N !\n"
                        " FUNCTION GHSERCU 298.15 +3; 6000 N !\n FUNCTION GHSERZN 298.15 +4; 6000 N !\n"
                        " FUNCTION UNUSED 298.15 +5; 6000 N !\n FUNCTION P1 298.15 +6; 6000 N !\n"
                        " PHASE LIQUID % 1 1 !\n CONSTITUENT LIQUID :AL,CU,ZN,AL2CU: !\n"
                        " PARAMETER G(LIQUID,AL,CU;0) 298.15 +P1#; 6000 N !\n"
                        " PARAMETER G(LIQUID,AL;0) 298.15 +GHSERAL#; 6000 N !\n"
                        " PARAMETER G(LIQUID,AL2CU;0) 298.15 +GHSERCU#; 6000 N !\n"
                        " PARAMETER G(LIQUID,ZN;0) 298.15 +GHSERZN#; 6000 N !\n"
                        " PHASE THETA % 2 2 1 !\n CONSTITUENT THETA :AL:CU: !\n"
                        " PARAMETER G(THETA,AL:CU;0) 298.15 -5000+2*GHSERAL#+GHSERCU#; 6000 N !\n"
                        " PHASE ZNONLY % 1 1 !\n CONSTITUENT ZNONLY :ZN,ZN2: !\n"
                        " PARAMETER G(ZNONLY,ZN2;0) 298.15 +1; 6000 N !\n";

System chosen(const std::string& text, const std::vector<std::string>& els, Database& db) {
  std::optional<Report> error;
  db = readdatabase(text, error);
  EXPECT_FALSE(error);
  std::string unknown;
  System sys = choose(db, els, unknown);
  EXPECT_EQ(unknown, "");
  return sys;
}

TEST(System, SpeciesPhasesParametersAndFunctionsOfTheChosenElements) {
  Database db;
  const System sys = chosen(kDb, {"CU", "AL"}, db);
  ASSERT_EQ(sys.elements.size(), 2u);
  EXPECT_EQ(sys.elements[0]->symbol, "AL"); // alphabetical
  EXPECT_EQ(sys.species, (std::vector<std::string>{"AL", "AL2CU", "CU", "VA"}));
  ASSERT_EQ(sys.phases.size(), 2u); // ZNONLY keeps no constituent
  std::vector<std::string> first;
  for (const std::string* c : sys.phases[0].constituents[0])
    first.push_back(*c);
  EXPECT_EQ(first, (std::vector<std::string>{"AL", "CU", "AL2CU"}));
  // End members first, then interactions, each in database order; G(ZN) out.
  ASSERT_EQ(sys.phases[0].parameters.size(), 3u);
  EXPECT_EQ(describe(*sys.phases[0].parameters[0]), "G(LIQUID,AL;0)");
  EXPECT_EQ(describe(*sys.phases[0].parameters[2]), "L(LIQUID,AL,CU;0)");
  // Referenced functions, through others too, in database order.
  std::vector<std::string> names;
  for (const Function* f : sys.functions)
    names.push_back(f->name);
  EXPECT_EQ(names, (std::vector<std::string>{"GHSERAL", "GAUX", "GHSERCU", "P1"}));
  EXPECT_EQ(sys.name("P1"), "FP1");
  EXPECT_TRUE(sys.errors.empty());
}

TEST(System, WhatCannotBeWrittenAndWhatReachesIt) {
  Database db;
  const std::string text = kDb + " FUNCTION GAUX 1 +1; 2 N !\n"; // a duplicate: the first is kept
  std::string bad = kDb;
  bad.replace(bad.find("+2; 6000 N"), 2, "+GEIN(T)");
  const System sys = chosen(bad + " PARAMETER G(LIQUID,CU;0) 298.15 +NOWHERE#; 6000 N !\n", {"AL", "CU"}, db);
  ASSERT_EQ(sys.errors.size(), 2u);
  EXPECT_NE(sys.errors[0].text.find("GEIN"), std::string::npos);
  EXPECT_NE(sys.errors[1].text.find("NOWHERE"), std::string::npos);
  // GAUX cannot be written, so neither GHSERAL nor the two parameters that
  // reach it, nor the one that names an undefined function.
  std::vector<std::string> left;
  for (const Function* f : sys.leftfunctions)
    left.push_back(f->name);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"GAUX", "GHSERAL"}));
  EXPECT_EQ(sys.leftparameters.size(), 3u);
}

TEST(System, TheDatabasesOwnRAndRtlnp) {
  // The usual ones: the listing's own items, without a note.
  Database db;
  const System usual = chosen(kDb + " FUNCTION R 298.15 +8.31451; 6000 N !\n"
                                    " FUNCTION RTLNP 298.15 +R*T*LN(1E-05*P); 6000 N !\n",
                              {"AL"}, db);
  EXPECT_EQ(usual.ownr, nullptr);
  EXPECT_EQ(usual.ownrtlnp, nullptr);
  for (const Function* f : usual.functions)
    EXPECT_TRUE(f->name != "R" && f->name != "RTLNP") << f->name;
  // Another R is carried, with a note; an RTLNP at 1 atm cannot be written.
  Database other;
  const System own = chosen(kDb + " FUNCTION R 298.15 +8.3145; 6000 N !\n"
                                  " FUNCTION RTLNP 298.15 +R*T*LN(P/101325); 6000 N !\n"
                                  " PARAMETER G(LIQUID,CU;0) 298.15 +RTLNP; 6000 N !\n",
                            {"AL", "CU"}, other);
  ASSERT_NE(own.ownr, nullptr);
  EXPECT_EQ(own.ownr->def.ranges[0].expr(), "+8.3145");
  ASSERT_EQ(own.errors.size(), 1u);
  EXPECT_NE(own.errors[0].text.find("function RTLNP cannot be written in a listing: a division by 101325"),
            std::string::npos)
      << own.errors[0].text;
  EXPECT_EQ(own.leftfunctions.count(own.ownrtlnp), 1u);
  EXPECT_EQ(own.leftparameters.size(), 1u); // the G that reaches it
  std::string notes;
  for (const Report& n : own.notes)
    notes += n.text + "\n";
  EXPECT_NE(notes.find("function R is the database's own (+8.3145), not the usual +8.31451"), std::string::npos)
      << notes;
}

TEST(System, WhatIsLeftOutForAFaultOfTheDatabaseIsSaid) {
  Database db;
  const System sys = chosen(
      kDb + " SPECIES ALCU/CU AL,CU/CU 6 3 3 !\n SPECIES XQ QQ1 !\n"
            " PHASE NOCON % 1 1 !\n PARAMETER G(NOCON,AL;0) 298.15 +1; 6000 N !\n"
            " PHASE QUAD % 1 1 !\n CONSTITUENT QUAD :ALCU/CU: !\n PARAMETER G(QUAD,ALCU/CU;0) 298.15 +1; 6000 N !\n"
            " PHASE SALT:Q % 1 1 !\n CONSTITUENT SALT :AL: !\n"
            " PARAMETER G(GHOST,AL;0) 298.15 +1; 6000 N !\n PARAMETER G(GHOST,CU;0) 298.15 +1; 6000 N !\n"
            " PARAMETER G(LIQUID,QQ;0) 298.15 +1; 6000 N !\n PARAMETER G(LIQUID,XQ;0) 298.15 +1; 6000 N !\n"
            " PARAMETER G(THETA,AL:CU:AL;0) 298.15 +1; 6000 N !\n",
      {}, db);
  std::string notes;
  for (const Report& n : sys.notes)
    notes += std::to_string(n.line) + ": " + n.text + "\n";
  for (const char* want : {
           "28: phase NOCON has no CONSTITUENT command; left out, with its 1 parameter",
           "30: phase QUAD has no constituent in sublattice 1 that the database defines (quadruplets aside); left out, "
           "with its 1 parameter",
           "33: phase SALT is of the quasichemical model (type Q), which a listing does not hold; left out",
           "35: phase GHOST is defined by no PHASE; left out, with its 2 parameters",
           "37: parameter G(LIQUID,QQ;0): QQ is no element or species of the database; left out",
           "38: parameter G(LIQUID,XQ;0): the species XQ holds an element that the database does not define; left out",
           "39: parameter G(THETA,AL:CU:AL;0): its array has 3 sublattices, its phase THETA 2; left out",
       })
    EXPECT_NE(notes.find(want), std::string::npos) << want << "\n" << notes;
  for (const KeptPhase& k : sys.phases)
    EXPECT_TRUE(k.phase->name != "QUAD" && k.phase->name != "SALT" && k.phase->name != "NOCON") << k.phase->name;
}

TEST(System, AMalformedExpressionIsASyntaxError) {
  for (const char* expr : {"+3*T+(", "+3*T)", "+3**", "+1.2.3"}) {
    Database db;
    const System sys =
        chosen(kDb + " PARAMETER G(LIQUID,CU;0) 298.15 " + std::string(expr) + "; 6000 N !\n", {"AL", "CU"}, db);
    ASSERT_TRUE(sys.syntax) << expr;
    EXPECT_EQ(sys.syntax->line, 26) << expr;
    EXPECT_NE(sys.syntax->text.find("parameter G(LIQUID,CU;0): a malformed expression"), std::string::npos)
        << sys.syntax->text;
    EXPECT_TRUE(sys.errors.empty()) << expr;
  }
}

TEST(System, UnknownElementAndDefaultSystem) {
  std::optional<Report> error;
  Database db = readdatabase(kDb, error);
  std::string unknown;
  choose(db, {"AL", "QQ"}, unknown);
  EXPECT_EQ(unknown, "QQ");
  const System all = choose(db, {}, unknown);
  EXPECT_EQ(all.elements.size(), 3u); // not /- nor VA
  EXPECT_EQ(all.phases.size(), 3u);
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> r;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    r.push_back(l);
  return r;
}

TEST(Listing, ReferenceTermsRangesAndLongLines) {
  const Prepared p = prepare(kDb, "x.tdb", {{"AL", "CU"}, false});
  ASSERT_EQ(p.result, Prepared::Ready) << p.summary;
  const std::string& l = p.listing;
  EXPECT_NE(l.find("    G(THETA,AL:CU;0)-2 H298(FCC_A1,AL;0)-H298(FCC_A1,CU;0)  = -5000+2*GHSERAL\n"
                   "       +GHSERCU\n"),
            std::string::npos)
      << l;
  EXPECT_NE(l.find("    G(LIQUID,AL2CU;0)-2 H298(FCC_A1,AL;0)-H298(FCC_A1,CU;0)  = +GHSERCU\n"), std::string::npos);
  EXPECT_NE(l.find("    L(LIQUID,AL,CU;0)  = +FP1\n"), std::string::npos);
  EXPECT_NE(l.find("   6 FP1      20000000 +6\n"), std::string::npos) << l;

  // Long lines continue: a long expression before a sign, a long reference
  // head between its terms, a long constituent list after a separator.
  std::string big = " ELEMENT VA VACUUM 0 0 0 !\n";
  std::string list, array, expr = "+1";
  const char* syms[] = {"AA", "BB", "CC", "DD", "EE", "FF", "GG", "HH", "II", "JJ", "KK", "LL", "MM", "NN"};
  for (const char* s : syms) {
    big += std::string(" ELEMENT ") + s + " SOME_LONG_REFERENCE_PHASE 1 2 3 !\n";
    list += std::string(s) + "LONGSPECIESNAME,";
    big += std::string(" SPECIES ") + s + "LONGSPECIESNAME " + s + " !\n";
    expr += "+123456.789*T*LN(T)";
  }
  list.pop_back();
  big += " PHASE P % 3 .25 .5 .25 !\n CONSTITUENT P :" + list + ":" + list + ": AA,VA : !\n";
  big += " PARAMETER G(P,AALONGSPECIESNAME:BBLONGSPECIESNAME:AA;0) 298.15 " + expr + "; 6000 N !\n";
  big += " PARAMETER G(P,AA:CC:VA;1) 300 +1; 700 Y +2; 6000 N !\n";
  const Prepared q = prepare(big, "big.tdb", {});
  ASSERT_EQ(q.result, Prepared::Ready) << q.summary;
  int continued = 0;
  for (const std::string& line : lines(q.listing)) {
    EXPECT_LE(line.size(), 80u) << line;
    continued += line.rfind("       ", 0) == 0;
  }
  EXPECT_GT(continued, 8);
  EXPECT_NE(q.listing.find("-.25 H298(SOME_LONG_REFERENCE_PHASE,AA;0)"), std::string::npos);
  EXPECT_NE(q.listing.find("  = 300.00<T<  700.00: +1\n       700.00<T< 6000.00: +2\n"), std::string::npos)
      << q.listing;
}

// A listing made as it is read is the written one; one with a line that
// may not fit is written out instead.
TEST(Listing, MadeAsItIsRead) {
  const auto pulled = [](const std::string& text, std::string& sink) {
    std::istringstream in(text);
    std::ostringstream out;
    Prepared p = prepare(in, "x.tdb", {}, &out, true);
    EXPECT_EQ(p.result, Prepared::Ready) << p.summary;
    sink = out.str();
    if (!p.pulled)
      return false;
    std::ostringstream all;
    all << p.pulled->stream().rdbuf();
    sink = all.str();
    std::vector<std::string> reports;
    std::string summary;
    EXPECT_FALSE(p.pulled->failed(reports, summary));
    return true;
  };
  std::string many = kDb;
  for (int i = 0; i < 3000; ++i) // pieces of more than one phase
    many += " PHASE P" + std::to_string(i) + " % 1 1 !\n CONSTITUENT P" + std::to_string(i) + " :AL,CU: !\n";
  std::string got;
  EXPECT_TRUE(pulled(many, got));
  EXPECT_EQ(got, prepare(many, "x.tdb", {}).listing);
  EXPECT_GT(got.size(), std::size_t{1} << 18);

  std::string longer = kDb;
  std::string terms = "+4";
  for (int i = 0; i < 25; ++i)
    terms += "+5*T";
  longer.replace(longer.find("+4; 6000 N"), 2, terms);
  EXPECT_FALSE(pulled(longer, got));
  EXPECT_EQ(got, prepare(longer, "x.tdb", {}).listing);
  EXPECT_NE(got.find("+5*T\n       +5*T"), std::string::npos) << got;
}

TEST(Listing, IonicLiquidOrdersOfTwoDigitsAndTheDatabasesR) {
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
  const Prepared p = prepare(db, "x.tdb", {});
  ASSERT_EQ(p.result, Prepared::Ready) << p.summary;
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

TEST(Listing, DatabasesWithNothingToTypeset) {
  for (const char* empty : {"", "\n  \n\t\n", "$ only a comment\n"}) {
    const Prepared p = prepare(empty, "e.tdb", {});
    EXPECT_EQ(p.result, Prepared::Failed);
    EXPECT_EQ(p.summary, "vellum: e.tdb: the database is empty: it holds no command");
  }
  const Prepared addon = prepare(" ELEMENT AL FCC_A1 1 2 3 !\n FUNCTION F 298.15 +1; 6000 N !\n", "a.tdb", {});
  EXPECT_EQ(addon.result, Prepared::Failed);
  EXPECT_NE(addon.summary.find("a.tdb: the database defines no PHASE"), std::string::npos) << addon.summary;
}

TEST(Listing, ReportsQuoteTheDatabaseSafely) {
  std::string word(200000, 'W');
  word[3] = '\x1b';
  const Prepared p =
      prepare(" " + word + " X !\n ELEMENT AL FCC_A1 1 2 3 !\n PHASE L % 1 1 !\n CONST L :AL: !\n", "x.tdb", {});
  ASSERT_EQ(p.result, Prepared::Ready) << p.summary;
  ASSERT_EQ(p.reports.size(), 1u);
  EXPECT_EQ(p.reports[0], "vellum: x.tdb:1: note: unknown command WWW\\x1B" + std::string(36, 'W') + "... skipped");
}

TEST(Listing, FailuresAndKeepGoing) {
  std::string bad = kDb;
  bad.replace(bad.find("+3; 6000 N"), 2, "+T**.5");
  const Prepared stop = prepare(bad, "x.tdb", {{"AL", "CU"}, false});
  EXPECT_EQ(stop.result, Prepared::Failed);
  EXPECT_NE(stop.summary.find("1 item cannot be written"), std::string::npos) << stop.summary;
  const Prepared partial = prepare(bad, "x.tdb", {{"AL", "CU"}, true});
  EXPECT_EQ(partial.result, Prepared::Partial);
  EXPECT_EQ(partial.listing.find("GHSERCU"), std::string::npos); // gone, and its users with it
  std::string reports;
  for (const std::string& r : partial.reports)
    reports += r + "\n";
  EXPECT_NE(reports.find("vellum: x.tdb:10: function GHSERCU cannot be written in a listing"), std::string::npos)
      << reports;
  EXPECT_NE(reports.find("left out: parameter G(THETA,AL:CU;0)"), std::string::npos) << reports;
  EXPECT_NE(reports.find("left out: function GHSERCU"), std::string::npos) << reports;

  const Prepared syntax = prepare(" PHASE X % 1 1 !\n PARAMETER G(X,A;0) 1 +1 !\n", "y.tdb", {});
  EXPECT_EQ(syntax.result, Prepared::Failed);
  EXPECT_EQ(syntax.summary.rfind("vellum: y.tdb:2: ", 0), 0u) << syntax.summary;
  EXPECT_EQ(prepare(kDb, "x.tdb", {{"QQ"}, false}).summary,
            "vellum: x.tdb: no element QQ (the database has AL, CU, ZN)");
  EXPECT_EQ(documentstem("cost", {{"zn", "Al", "va"}, false}), "cost-al-zn");
  EXPECT_TRUE(isdatabase("dir/X.TdB"));
  EXPECT_FALSE(isdatabase("x.tdbx"));
}

} // namespace
} // namespace vellum::tdb
