#include "tdb/reach.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "tdb/assess.hpp"
#include "tdbfixture.hpp"

namespace vellum::tdb {
namespace {

using test::said;

// A chain that ends in an undefined function, another that ends in a
// function nothing can read, a function only a left-out parameter reaches,
// and the database's own R: each walk leaves out the same.
const std::string kChains = " ELEMENT AL FCC_A1 26.98 4577.3 28.32 !\n"
                            " ELEMENT ZN HCP_A3 65.39 5656.8 41.63 !\n"
                            " FUNCTION GOOD 298.15 +1+R#*T; 6000 N !\n"
                            " FUNCTION VIAUNDEF 298.15 +2*NOWHERE#; 6000 N !\n"
                            " FUNCTION TOP 298.15 +VIAUNDEF#+GOOD#; 6000 N !\n"
                            " FUNCTION ONLYLEFT 298.15 +3; 6000 N !\n"
                            " FUNCTION R 298.15 +8.31451; 6000 N !\n"
                            " PHASE LIQUID % 1 1 !\n CONSTITUENT LIQUID :AL,ZN: !\n"
                            " PARAMETER G(LIQUID,AL;0) 298.15 +GOOD#; 6000 N !\n"
                            " PARAMETER G(LIQUID,ZN;0) 298.15 +TOP#+ONLYLEFT#; 6000 N !\n"
                            " PARAMETER L(LIQUID,AL,ZN;0) 298.15 +ONLYLEFT#*T; 6000 N !\n";

std::unique_ptr<Chosen> chosen(bool journal) {
  auto c = std::make_unique<Chosen>();
  std::optional<Report> error;
  c->db = readdatabase(kChains, error);
  EXPECT_FALSE(error) << error->text;
  std::string unknown;
  c->sys = choose(c->db, {}, unknown);
  c->forms = journal ? ownforms(c->db, c->sys) : forms(c->db, c->sys);
  return c;
}

std::vector<std::string> names(const std::vector<const Function*>& fs) {
  std::vector<std::string> out;
  for (const Function* f : fs)
    out.push_back(f->name);
  return out;
}

TEST(Reach, BothStylesLeaveOutTheSameAndListWhatTheKeptParametersReach) {
  for (const bool journal : {false, true}) {
    SCOPED_TRACE(journal ? "journal" : "listing");
    const auto c = chosen(journal);
    EXPECT_EQ(said(c->forms.errors),
              "4: function VIAUNDEF uses the function NOWHERE, which the database does not define\n");
    std::vector<std::string> left;
    for (const Parameter* p : c->forms.leftparameters)
      left.push_back(describe(*p));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"G(LIQUID,ZN;0)"}));
    std::vector<std::string> bad;
    for (const Function* f : c->forms.leftfunctions)
      bad.push_back(f->name);
    std::sort(bad.begin(), bad.end());
    EXPECT_EQ(bad, (std::vector<std::string>{"TOP", "VIAUNDEF"}));
    // ONLYLEFT is reached by the kept L parameter too; TOP and VIAUNDEF
    // stay, to be named; R is the usual one (the listing's own item).
    EXPECT_EQ(names(c->forms.functions), (std::vector<std::string>{"GOOD", "VIAUNDEF", "TOP", "ONLYLEFT"}));
  }
}

// Each range chosen is set down in place as its style reads it, with the
// names it uses, those the database lacks among them; one no one reaches
// is left as written.
TEST(Reach, SetsDownEachRangeReadWithItsNames) {
  for (const bool journal : {false, true}) {
    SCOPED_TRACE(journal ? "journal" : "listing");
    const auto c = chosen(journal);
    const auto shown = [&](const std::string& name) {
      const Range& r = c->db.functions[c->db.functionat.at(name)].def.ranges[0];
      std::string out = std::string(r.expr()) + (r.named ? " names" : " unread");
      for (const std::string* n : r.names())
        out += " " + *n;
      return out;
    };
    EXPECT_EQ(shown("TOP"), "+VIAUNDEF+GOOD names VIAUNDEF GOOD");
    EXPECT_EQ(shown("VIAUNDEF"), "+2*NOWHERE names NOWHERE");
    EXPECT_EQ(shown("GOOD"), "+1+R*T names R");
    EXPECT_EQ(shown("ONLYLEFT"), "+3 names");
  }
  // Read for the journal, a range is compacted: its blanks and "#" go.
  auto c = std::make_unique<Chosen>();
  std::optional<Report> error;
  c->db = readdatabase(" ELEMENT AL FCC_A1 26.98 4577.3 28.32 !\n"
                       " FUNCTION GA 298.15 + 1 * GB# ; 6000 N !\n FUNCTION GB 298.15 +2; 6000 N !\n"
                       " FUNCTION GC 298.15 + 3 ; 6000 N !\n"
                       " PHASE LIQUID % 1 1 !\n CONSTITUENT LIQUID :AL: !\n"
                       " PARAMETER G(LIQUID,AL;0) 298.15 + GA# * T; 6000 N !\n",
                       error);
  std::string unknown;
  c->sys = choose(c->db, {}, unknown);
  c->forms = ownforms(c->db, c->sys);
  EXPECT_EQ(c->db.parameters[0].def.ranges[0].expr(), "+GA*T");
  EXPECT_EQ(c->db.functions[0].def.ranges[0].expr(), "+1*GB");
  const Range& unreached = c->db.functions[2].def.ranges[0];
  EXPECT_FALSE(unreached.named);
  EXPECT_EQ(unreached.expr(), "+ 3 ");
}

// The listing's own R, where the database's is not the usual one, keeps
// what it reaches when parameters are left out.
TEST(Reach, TheListingsOwnRKeepsWhatItReaches) {
  const std::string db = " ELEMENT AL FCC_A1 26.98 4577.3 28.32 !\n"
                         " ELEMENT ZN HCP_A3 65.39 5656.8 41.63 !\n"
                         " FUNCTION R 298.15 +8.3145+RAUX#; 6000 N !\n"
                         " FUNCTION RAUX 298.15 +1E-05; 6000 N !\n"
                         " FUNCTION GOOD 298.15 +1; 6000 N !\n"
                         " PHASE LIQUID % 1 1 !\n CONSTITUENT LIQUID :AL,ZN: !\n"
                         " PARAMETER G(LIQUID,AL;0) 298.15 +GOOD#; 6000 N !\n"
                         " PARAMETER G(LIQUID,ZN;0) 298.15 +NOWHERE#; 6000 N !\n";
  auto c = std::make_unique<Chosen>();
  std::optional<Report> error;
  c->db = readdatabase(db, error);
  std::string unknown;
  c->sys = choose(c->db, {}, unknown);
  c->forms = forms(c->db, c->sys);
  ASSERT_EQ(c->forms.leftparameters.size(), 1u);
  ASSERT_TRUE(c->forms.ownr);
  EXPECT_EQ(names(c->forms.functions), (std::vector<std::string>{"RAUX", "GOOD"}));
}

} // namespace
} // namespace vellum::tdb
