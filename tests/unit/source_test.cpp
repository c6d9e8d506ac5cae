#include <gtest/gtest.h>

#include <sstream>

#include "tdb/source.hpp"
#include "tdb/listingwriter.hpp"
#include "tdbfixture.hpp"

namespace vellum::tdb {
namespace {

using namespace test;

// What a source gives to read, whole, and its verdict then.
std::string readall(Source& s, Verdict& v) {
  std::string text;
  if (std::istream* in = s.listing()) {
    std::ostringstream all;
    all << in->rdbuf();
    text = all.str();
  }
  v = s.verdict();
  return text;
}

// The listing made as it is read (when every item is sure to fit its
// lines) and the one written to a scratch file first are the one prepare()
// writes.
TEST(Source, GivesTheListingPrepareWrites) {
  std::string many = kDb;
  for (int i = 0; i < 3000; ++i) // pieces of more than one phase
    many += " PHASE P" + std::to_string(i) + " % 1 1 !\n CONSTITUENT P" + std::to_string(i) + " :AL,CU: !\n";
  std::string longer = kDb;
  std::string terms = "+4";
  for (int i = 0; i < 25; ++i)
    terms += "+5*T";
  longer.replace(longer.find("+4; 6000 N"), 2, terms);
  EXPECT_TRUE(fitsalways(*choosefrom(many, {})));
  EXPECT_FALSE(fitsalways(*choosefrom(longer, {})));
  for (const std::string* text : {&many, &longer}) {
    std::istringstream in(*text);
    Source s(in, "x.tdb", {});
    Verdict v;
    const std::string got = readall(s, v);
    EXPECT_EQ(v.kind, Verdict::Complete) << said(v.reports);
    EXPECT_EQ(got, prepared(*text).listing);
  }
  EXPECT_GT(prepared(many).listing.size(), std::size_t{1} << 18);
  EXPECT_NE(prepared(longer).listing.find("+5*T\n       +5*T"), std::string::npos);
}

TEST(Source, NoListingWhenTheDatabaseGivesNone) {
  std::string bad = kDb;
  bad.replace(bad.find("+3; 6000 N"), 2, "+T**.5");
  for (const bool keepgoing : {false, true}) {
    std::istringstream in(bad);
    Source s(in, "x.tdb", {{"AL", "CU"}, keepgoing});
    Verdict v;
    const std::string got = readall(s, v);
    EXPECT_EQ(v.kind, keepgoing ? Verdict::Partial : Verdict::Stopped);
    EXPECT_EQ(got.empty(), !keepgoing);
    EXPECT_EQ(v.file, "x.tdb");
    EXPECT_EQ(said(v.reports), said(prepared(bad, "x.tdb", {{"AL", "CU"}, keepgoing}).verdict.reports));
  }
}

} // namespace
} // namespace vellum::tdb
