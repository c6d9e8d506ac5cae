#include <gtest/gtest.h>

#include <sstream>

#include "tdb/listingwriter.hpp"
#include "tdb/source.hpp"
#include "tdbfixture.hpp"

namespace vellum::tdb {
namespace {

using namespace test;

// What a source gives to read, whole, and its verdict then.
std::string readall(Source& s, Verdict& v) {
  std::string text;
  if (std::istream* in = s.given().listing) {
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

// A listing whose layout loses an item (a term longer than its line): a
// run that converts it gets none, its verdict known first; a run that
// copies it (--listing) gets it whole as it is made, as prepare() writes
// it, and the same verdict once it was read.
TEST(Source, ACopyGetsTheListingThatLosesAnItem) {
  std::string longterm = kDb;
  longterm.replace(longterm.find("+4; 6000 N"), 2, "+4+" + std::string(80, '1') + "*T");
  const Prepared written = prepared(longterm);
  ASSERT_EQ(written.verdict.kind, Verdict::Stopped);
  ASSERT_FALSE(written.listing.empty());
  ASSERT_NE(said(written.verdict.reports).find("a term too long for a listing line"), std::string::npos)
      << said(written.verdict.reports);
  for (const Source::Reader reader : {Source::Reader::Convert, Source::Reader::Copy}) {
    std::istringstream in(longterm);
    Source s(in, "x.tdb", {}, reader);
    Verdict v;
    const std::string got = readall(s, v);
    EXPECT_EQ(got, reader == Source::Reader::Copy ? written.listing : "");
    EXPECT_EQ(v.kind, Verdict::Stopped);
    EXPECT_EQ(said(v.reports), said(written.verdict.reports));
    ASSERT_TRUE(v.closing);
    EXPECT_EQ(v.closing->text, written.verdict.closing->text);
  }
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

// Each style gets from its source what it converts, and only that: the
// classic run a listing, the journal the assessment of the database's own
// expressions (what a listing cannot hold included, what --keep-going
// leaves out not) and its phases.
TEST(Source, GivesEachStyleWhatItConverts) {
  std::string unwritable = kDb; // a power no listing holds
  unwritable.replace(unwritable.find("+3; 6000 N"), 2, "+T**.5");
  std::string undefined = kDb; // a function no style can set
  undefined.replace(undefined.find("+P1#"), 4, "+NOSUCH#");
  struct Case {
    const char* what;
    const std::string* text;
    bool journal, keepgoing;
    Verdict::Kind kind;
    bool listing;
    std::vector<std::size_t> parameters; // of each phase the journal gets; none: no assessment
  };
  const Case cases[] = {
      {"classic", &kDb, false, false, Verdict::Complete, true, {}},
      {"journal", &kDb, true, false, Verdict::Complete, false, {4, 1, 1}},
      {"classic, unwritable", &unwritable, false, false, Verdict::Stopped, false, {}},
      {"journal, unwritable in a listing", &unwritable, true, false, Verdict::Complete, false, {4, 1, 1}},
      {"journal, undefined", &undefined, true, false, Verdict::Stopped, false, {}},
      {"journal, undefined, keep going", &undefined, true, true, Verdict::Partial, false, {3, 1, 1}},
  };
  for (const Case& c : cases) {
    std::istringstream in(*c.text);
    Request request;
    request.keepgoing = c.keepgoing;
    request.use = c.journal ? Request::Use::Journal : Request::Use::Listing;
    Source s(in, "x.tdb", request);
    const Given& given = s.given();
    EXPECT_EQ(given.listing != nullptr, c.listing) << c.what;
    ASSERT_EQ(given.assessment != nullptr, !c.parameters.empty()) << c.what;
    ASSERT_EQ(given.phases != nullptr, !c.parameters.empty()) << c.what;
    std::vector<std::size_t> got;
    if (given.phases) {
      EXPECT_FALSE(given.assessment->functions.empty()) << c.what;
      for (assessment::Phase ph; given.phases->next(ph);)
        got.push_back(ph.parameters.size());
    }
    EXPECT_EQ(got, c.parameters) << c.what;
    if (given.listing) {
      std::ostringstream all;
      all << given.listing->rdbuf();
      EXPECT_EQ(all.str(), prepared(*c.text).listing) << c.what;
    }
    // The reports of the wing's two halves, none laid out (these
    // listings fit their lines).
    Verdict halves;
    if (const auto chosen = select(*c.text, "x.tdb", request, halves))
      settle(*chosen, request, {}, halves);
    const Verdict v = s.verdict();
    EXPECT_EQ(v.kind, c.kind) << c.what << '\n' << said(v.reports);
    EXPECT_EQ(said(v.reports), said(halves.reports)) << c.what;
  }
}

} // namespace
} // namespace vellum::tdb
