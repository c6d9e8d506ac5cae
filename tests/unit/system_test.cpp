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

TEST(System, TheListingsOwnFunctionsGiveWay) {
  Database db;
  const System sys = chosen(kDb + " FUNCTION R 298.15 +8; 6000 N !\n", {"AL"}, db);
  ASSERT_FALSE(sys.notes.empty());
  EXPECT_NE(sys.notes.back().text.find("R is the listing's own"), std::string::npos);
  for (const Function* f : sys.functions)
    EXPECT_NE(f->name, "R");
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
