#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tdbfixture.hpp"

namespace vellum::tdb {
namespace {

using namespace test;

TEST(Forms, FunctionsReachedThroughOthersInDatabaseOrder) {
  const auto c = choosefrom(kDb, {"CU", "AL"});
  std::vector<std::string> names;
  for (const Function* f : c->forms.functions)
    names.push_back(f->name);
  EXPECT_EQ(names, (std::vector<std::string>{"GHSERAL", "GAUX", "GHSERCU", "P1"}));
  EXPECT_TRUE(c->forms.errors.empty());
  // Each range in its listing form, with the functions it references.
  const Range& r = c->sys.phases[1].parameters[0]->def.ranges[0];
  EXPECT_EQ(r.expr(), "-5000+2*GHSERAL+GHSERCU");
  ASSERT_EQ(r.names().size(), 2u);
  EXPECT_EQ(*r.names()[0], "GHSERAL");
}

TEST(Forms, WhatCannotBeWrittenAndWhatReachesIt) {
  const std::string text = kDb + " FUNCTION GAUX 1 +1; 2 N !\n"; // a duplicate: the first is kept
  std::string bad = kDb;
  bad.replace(bad.find("+2; 6000 N"), 2, "+GEIN(T)");
  const auto c = choosefrom(bad + " PARAMETER G(LIQUID,CU;0) 298.15 +NOWHERE#; 6000 N !\n", {"AL", "CU"});
  const Forms& sys = c->forms;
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

// With --keep-going, the functions listed are those the parameters kept
// reach, in both styles; a function left out is still among them, to be
// named.
TEST(Forms, OnlyTheFunctionsThatKeptParametersReach) {
  const std::string text = " ELEMENT AL FCC_A1 1 2 3 !\n ELEMENT ZN HCP_A3 1 2 3 !\n"
                           " FUNCTION GKEPT 298.15 +1+GDEEP#; 6000 N !\n FUNCTION GDEEP 298.15 +2; 6000 N !\n"
                           " FUNCTION GLEFT 298.15 +3+GUNDER#; 6000 N !\n FUNCTION GUNDER 298.15 +4; 6000 N !\n"
                           " FUNCTION GBAD 298.15 +NOWHERE#; 6000 N !\n"
                           " PHASE LIQUID % 1 1 !\n CONSTITUENT LIQUID :AL,ZN: !\n"
                           " PARAMETER G(LIQUID,AL;0) 298.15 +GKEPT#; 6000 N !\n"
                           " PARAMETER G(LIQUID,ZN;0) 298.15 +GLEFT#+GBAD#; 6000 N !\n"
                           " PARAMETER L(LIQUID,AL,ZN;0) 298.15 +GLEFT#+UNDEFINED#; 6000 N !\n";
  for (const bool journal : {false, true}) {
    Request request;
    request.keepgoing = true;
    request.use = journal ? Request::Use::Journal : Request::Use::Listing;
    Verdict v;
    const auto c = select(text, "x.tdb", request, v);
    ASSERT_TRUE(c) << said(v.reports);
    EXPECT_EQ(c->forms.leftparameters.size(), 2u);
    std::vector<std::string> listed, left;
    for (const Function* f : c->forms.functions)
      (c->forms.leftfunctions.count(f) ? left : listed).push_back(f->name);
    EXPECT_EQ(listed, (std::vector<std::string>{"GKEPT", "GDEEP"})) << journal;
    EXPECT_EQ(left, (std::vector<std::string>{"GBAD"})) << journal;
  }
}

TEST(Forms, TheDatabasesOwnRAndRtlnp) {
  // The usual ones: the listing's own items, without a note.
  const auto u = choosefrom(kDb + " FUNCTION R 298.15 +8.31451; 6000 N !\n"
                                  " FUNCTION RTLNP 298.15 +R*T*LN(1E-05*P); 6000 N !\n",
                            {"AL"});
  const Forms& usual = u->forms;
  EXPECT_EQ(usual.ownr, nullptr);
  EXPECT_EQ(usual.ownrtlnp, nullptr);
  for (const Function* f : usual.functions)
    EXPECT_TRUE(f->name != "R" && f->name != "RTLNP") << f->name;
  // Another R is carried, with a note; an RTLNP at 1 atm cannot be written.
  const auto o = choosefrom(kDb + " FUNCTION R 298.15 +8.3145; 6000 N !\n"
                                  " FUNCTION RTLNP 298.15 +R*T*LN(P/101325); 6000 N !\n"
                                  " PARAMETER G(LIQUID,CU;0) 298.15 +RTLNP; 6000 N !\n",
                            {"AL", "CU"});
  const Forms& own = o->forms;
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

TEST(Forms, AMalformedExpressionIsASyntaxError) {
  for (const char* expr : {"+3*T+(", "+3*T)", "+3**", "+1.2.3"}) {
    const auto c =
        choosefrom(kDb + " PARAMETER G(LIQUID,CU;0) 298.15 " + std::string(expr) + "; 6000 N !\n", {"AL", "CU"});
    const Forms& sys = c->forms;
    ASSERT_TRUE(sys.syntax) << expr;
    EXPECT_EQ(sys.syntax->line, 26) << expr;
    EXPECT_NE(sys.syntax->text.find("parameter G(LIQUID,CU;0): a malformed expression"), std::string::npos)
        << sys.syntax->text;
    EXPECT_TRUE(sys.errors.empty()) << expr;
  }
}

} // namespace
} // namespace vellum::tdb
