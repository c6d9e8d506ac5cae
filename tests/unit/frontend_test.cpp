/*
 * Feeds small databases held in strings to the front end and checks the verdict that comes back:
 * its kind, its closing message, the reports noted on the way and, where prepared is used, the
 * listing made from the database. The last test calls select directly, because it has to set the
 * use in the Request.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tdbfixture.hpp"

namespace vellum::tdb {
namespace {

using namespace test;

TEST(Frontend, DatabasesWithNothingToTypeset) {
  for (const char* empty : {"", "\n  \n\t\n", "$ only a comment\n"}) {
    const Prepared p = prepared(empty, "e.tdb");
    EXPECT_EQ(p.verdict.kind, Verdict::Stopped);
    ASSERT_TRUE(p.verdict.closing);
    EXPECT_EQ(p.verdict.closing->text, "the database is empty: it holds no command");
    EXPECT_EQ(p.listing, "");
  }
  const Prepared addon = prepared(" ELEMENT AL FCC_A1 1 2 3 !\n FUNCTION F 298.15 +1; 6000 N !\n", "a.tdb");
  EXPECT_EQ(addon.verdict.kind, Verdict::Stopped);
  ASSERT_TRUE(addon.verdict.closing);
  // Searching backwards from position 0 can match only at the very start, so this checks the
  // opening words and leaves the rest of the message free.
  EXPECT_EQ(addon.verdict.closing->text.rfind("the database defines no PHASE", 0), 0u) << addon.verdict.closing->text;
}

TEST(Frontend, ReportsQuoteTheDatabaseSafely) {
  std::string word(200000, 'W');
  word[3] = '\x1b';
  const Prepared p = prepared(" " + word + " X !\n ELEMENT AL FCC_A1 1 2 3 !\n PHASE L % 1 1 !\n CONST L :AL: !\n");
  ASSERT_EQ(p.verdict.kind, Verdict::Complete);
  // The quote is cut after 40 characters of the word: three W, the escape character, which counts
  // as one though it is written as four, and 36 more W.
  EXPECT_EQ(said(p.verdict.reports), "1: note: unknown command WWW\\x1B" + std::string(36, 'W') + "... skipped\n");
}

TEST(Frontend, FailuresAndKeepGoing) {
  std::string bad = kDb;
  // Only the two characters "+3" are replaced, so the range's end "; 6000 N" stays. kDb must
  // contain this text: otherwise find gives npos and replace throws.
  bad.replace(bad.find("+3; 6000 N"), 2, "+T**.5");
  const Prepared stop = prepared(bad, "x.tdb", {{"AL", "CU"}, false});
  EXPECT_EQ(stop.verdict.kind, Verdict::Stopped);
  EXPECT_EQ(stop.listing, "");
  ASSERT_TRUE(stop.verdict.closing);
  EXPECT_EQ(stop.verdict.closing->text,
            "1 item cannot be written in a listing; no document (--keep-going leaves them out)");
  const Prepared partial = prepared(bad, "x.tdb", {{"AL", "CU"}, true});
  EXPECT_EQ(partial.verdict.kind, Verdict::Partial);
  EXPECT_EQ(partial.listing.find("GHSERCU"), std::string::npos); // gone, and its users with it
  const std::string reports = said(partial.verdict.reports);
  EXPECT_NE(reports.find("10: function GHSERCU cannot be written in a listing"), std::string::npos) << reports;
  EXPECT_NE(reports.find("left out: parameter G(THETA,AL:CU;0)"), std::string::npos) << reports;
  EXPECT_NE(reports.find("left out: function GHSERCU"), std::string::npos) << reports;
  // The count is 1 although the reports also name a parameter left out: that one falls with
  // GHSERCU and is not counted.
  EXPECT_EQ(partial.verdict.closing->text, "the document lacks what could not be written (1 item)");

  const Prepared syntax = prepared(" PHASE X % 1 1 !\n PARAMETER G(X,A;0) 1 +1 !\n", "y.tdb");
  EXPECT_EQ(syntax.verdict.kind, Verdict::Stopped);
  EXPECT_EQ(syntax.verdict.file, "y.tdb");
  // The PARAMETER command stands on the second line of the text, after the first "\n".
  EXPECT_EQ(syntax.verdict.closing->line, 2);
  const Prepared unknown = prepared(kDb, "x.tdb", {{"QQ"}, false});
  // An element the database lacks is an error of the request, hence Usage and not Stopped.
  EXPECT_EQ(unknown.verdict.kind, Verdict::Usage);
  EXPECT_EQ(unknown.verdict.closing->text, "no element QQ (the database has AL, CU, ZN)");
}

TEST(Frontend, ReferenceNotesOfADatabaseThatStops) {
  // A malformed parameter stops every use; the journal and the check still
  // tell what their reading of the reference list noted, the classic run,
  // whose listing holds no reference list, does not.
  const std::string text = " ELEMENT AL FCC_A1 1 2 3 !\n PHASE LIQUID % 1 1 !\n CONSTITUENT LIQUID :AL: !\n"
                           " LIST_OF_REFERENCES\n NUMBER SOURCE\n   REF1 'A paper'\n   REF2 !\n"
                           " PARAMETER G(LIQUID,AL;0) 298.15\n   +1 6000 N !\n";
  const struct {
    Request::Use use;
    std::string reports;
  } cases[] = {
      {Request::Use::Listing, ""},
      {Request::Use::Journal, "7: note: reference REF2 has no text\n"},
      {Request::Use::Check, "7: note: reference REF2 has no text\n"},
  };
  for (const auto& c : cases) {
    Request request;
    request.use = c.use;
    Verdict v;
    EXPECT_FALSE(select(text, "x.tdb", request, v));
    EXPECT_EQ(v.kind, Verdict::Stopped);
    ASSERT_TRUE(v.closing);
    EXPECT_EQ(v.closing->line, 8);
    EXPECT_EQ(said(v.reports), c.reports) << static_cast<int>(c.use);
  }
}

} // namespace
} // namespace vellum::tdb
