#include <gtest/gtest.h>

#include <deque>
#include <sstream>

#include "driver/base/errors.hpp"
#include "driver/base/nowhere.hpp"
#include "driver/listingfacts.hpp"
#include "harness.hpp"
#include "phasenames/phnamestex.hpp"

namespace vellum {
using namespace assessment;
namespace {

const std::string kListing = " OUTPUT FROM GIBBS ENERGY SYSTEM\n"
                             " FUNCTIONS VALID FOR     298.15<T<  5000.00 K\n"
                             "\n"
                             " ELEMENT STABLE ELEMENT REFERENCE  MASS        H298-H0     S298\n"
                             " -1  /-   ELECTRON_GAS             0.0000E+00  0.0000E+00  0.0000E+00\n"
                             "  0  VA   VACUUM                   0.0000E+00  0.0000E+00  0.0000E+00\n"
                             "  1 FE   BCC_A2                   5.5847E+01  4.4890E+03  2.7280E+01\n"
                             "  2 O    1/2_MOLE_O2(GAS)         1.5999E+01  4.3410E+03  1.0252E+02\n"
                             "\n"
                             " SPECIES                   STOICHIOMETRY\n"
                             "   1 FE                       FE\n"
                             "   2 FE+2                     FE/+2\n"
                             "   3 FEO3/2                   FEO1.5\n"
                             "   4 O-2                      O/-2\n"
                             "\n"
                             " BCC_A2\r\n"
                             "                           EXCESS MODEL IS REDLICH-KISTER_MUGGIANU\n"
                             "                      ADDITIONAL CONTRIBUTION FROM MAGNETIC ORDERING\n"
                             "       Magnetic function below Curie Temperature\n"
                             "       +1-.905299383*TAO**(-1)-.153008346*TAO**3-.00680037095*TAO**9\n"
                             "  2 SUBLATTICES, SITES  1:  3\n"
                             "    CONSTITUENTS: FE,\n"
                             "      O : VA\n"
                             "\n"
                             "    G(BCC_A2,FE:VA;0)-H298(BCC_A2,FE;0)  = 298.15<T< 1811.00: +1225.7\n"
                             "       +124.134*T+GHSERFE\n"
                             "       1811.00<T< 5000.00: -25383.581+299.31255*T\n"
                             "    G(BCC_A2,O:VA;0)-H298(BCC_A2,FE;0)\n"
                             "       -3 H298(1/2_MOLE_O2(GAS),O;0)  =\n"
                             "       +GHSERFE\n"
                             "    G(BCC_A2,FE,O:VA;0)-H298(BCC_A2,FE;0)  = *** UNASSESSED\n"
                             "    TC(BCC_A2,FE:VA;0)  = +1043\n"
                             "\n"
                             " IONIC_LIQ\n"
                             "    CONSTITUENTS: FE+2 : O-2,VA,FEO3/2\n"
                             "\n"
                             "    L(IONIC_LIQ,FE+2:O-2,VA;11)  = -.5\n"
                             "\n"
                             " SYMBOL  STATUS    VALUE/FUNCTION\n"
                             "   1 R        80000000 8.31451000E+00\n"
                             "   2 RTLNP    20000000 +R*T*LN(1E-05*P)\n"
                             "   3 GHSERFE  20000000\n"
                             "       298.15<T< 1811.00: +1225.7+124.134*T-23.5143*T*LN(T)\n"
                             "       -.00439752*T**2\n"
                             "       1811.00<T< 6000.00: -25383.581+299.31255*T\n"
                             "   4 UN_ASS   20000000 +0\n"
                             "\n";

// A listing read whole: its assessment, its phases (each copied with its
// texts, which the next phase takes back), and how the reading ended: the
// message of its stop or failure, empty when it completed.
struct Read {
  Assessment a;
  std::deque<std::string> texts;
  std::vector<Phase> phases;
  std::vector<ListingNote> notes;
  std::string stop;
  int lines = 0;
};
Read readall(const std::string& text) {
  Read r;
  test::TempDir dir;
  Nowhere quiet;
  PhaseNames names(dir.path() / "phnames.lis", true, quiet);
  std::istringstream in(text);
  Listing listing(in, "test.dat");
  ListingFacts facts(listing, names, quiet, r.a);
  const auto own = [&](std::string_view& s) { s = r.texts.emplace_back(s); };
  try {
    facts.begin();
    for (Phase ph; facts.next(ph);) {
      Phase copy = ph;
      own(copy.name);
      for (auto& s : copy.sites)
        own(s);
      for (auto& sub : copy.constituents)
        for (auto& c : sub)
          own(c);
      for (auto& p : copy.parameters) {
        own(p.ident);
        own(p.array);
        own(p.order);
      }
      for (auto& g : copy.ranges) {
        own(g.low);
        own(g.high);
        own(g.expr);
      }
      r.phases.push_back(std::move(copy));
    }
  } catch (const Stop& stop) {
    r.stop = stop.message;
  } catch (const IoFailure& failure) {
    r.stop = failure.what;
  }
  r.notes = facts.notes();
  r.lines = listing.count();
  return r;
}

TEST(ListingFacts, ReadsEverySection) {
  const Read r = readall(kListing);
  ASSERT_EQ(r.stop, "");
  const Assessment& a = r.a;
  EXPECT_EQ(r.lines, 47);
  EXPECT_EQ(a.tlow, "298.15");
  EXPECT_EQ(a.thigh, "5000.00");
  ASSERT_EQ(a.elements.size(), 2u);
  EXPECT_EQ(a.elements[1].symbol, "O");
  EXPECT_EQ(a.elements[1].refphase, "1/2_MOLE_O2(GAS)");
  ASSERT_EQ(a.species.size(), 4u);
  EXPECT_EQ(a.species[1].charge, "+2");
  ASSERT_EQ(a.species[2].formula.size(), 2u);
  EXPECT_EQ(a.species[2].formula[1].second, "1.5");

  ASSERT_EQ(r.phases.size(), 2u);
  const Phase& bcc = r.phases[0];
  EXPECT_EQ(bcc.name, "BCC_A2"); // the carriage return is the line end's
  EXPECT_TRUE(bcc.magnetic);
  EXPECT_EQ(bcc.structure, "0.4");
  EXPECT_EQ(bcc.sites, (std::vector<std::string_view>{"1", "3"}));
  ASSERT_EQ(bcc.constituents.size(), 2u);
  EXPECT_EQ(bcc.constituents[0], (std::vector<std::string_view>{"FE", "O"}));
  ASSERT_EQ(bcc.parameters.size(), 4u);
  const auto ranges = bcc.rangesof(bcc.parameters[0]);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0].low, "298.15");
  EXPECT_EQ(ranges[0].high, "1811.00");
  EXPECT_EQ(ranges[0].expr, "+1225.7+124.134*T+GHSERFE");
  EXPECT_EQ(ranges[1].expr, "-25383.581+299.31255*T");
  // A left side over two lines, the expression on the next.
  const auto second = bcc.rangesof(bcc.parameters[1]);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].low, "298.15");
  EXPECT_EQ(second[0].high, "5000.00");
  EXPECT_EQ(second[0].expr, "+GHSERFE");
  EXPECT_TRUE(bcc.parameters[2].unassessed);
  EXPECT_EQ(bcc.parameters[3].ident, "TC");

  const Phase& ionic = r.phases[1];
  EXPECT_EQ(ionic.sites, (std::vector<std::string_view>{"1", "1"}));
  ASSERT_EQ(ionic.parameters.size(), 1u);
  EXPECT_EQ(ionic.parameters[0].order, "11");
  EXPECT_EQ(ionic.parameters[0].array, "FE+2:O-2,VA");

  // The usual R and RTLNP are no functions of the assessment.
  ASSERT_EQ(a.functions.size(), 2u);
  EXPECT_EQ(a.functions[0].ident, "GHSERFE");
  const auto g = a.rangesof(a.functions[0]);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].expr, "+1225.7+124.134*T-23.5143*T*LN(T)-.00439752*T**2");
  EXPECT_EQ(g[1].high, "6000.00");
  EXPECT_EQ(a.functions[1].ident, "UN_ASS");
}

} // namespace
} // namespace vellum
