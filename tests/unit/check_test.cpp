#include "check/check.hpp"

#include <gtest/gtest.h>

#include <sstream>

#include "tdb/assess.hpp"
#include "tdbfixture.hpp"

namespace vellum::check {
namespace {

// A database with one fault of each kind the check finds, one command a
// line.
const std::string kFaults = " ELEMENT AL FCC_A1 26.98 4577.3 28.32 !\n"
                            " ELEMENT ZN HCP_A3 65.39 5656.8 41.63 !\n"
                            " FUNCTION GA 298.15 +1000+10*T; 1000 Y +1000+10*T+0.5; 2000 Y +1500+10*T; 6000 N !\n"
                            " FUNCTION GS 298.15 +0; 1000 Y +0.02*(T-1000); 6000 N !\n"
                            " FUNCTION GC 298.15 +0; 1000 Y +0.001*(T-1000)**2; 6000 N !\n"
                            " FUNCTION GOK 298.15 +GA#; 6000 N !\n"
                            " FUNCTION CYA 298.15 +CYB#; 6000 N !\n"
                            " FUNCTION CYB 298.15 +CYA#+1; 6000 N !\n"
                            " FUNCTION BADF 298.15 +(3*T; 6000 N !\n"
                            " FUNCTION LATER 298.15 +NOWHERE#; 6000 N !\n"
                            " PHASE LIQUID % 1 1 !\n CONSTITUENT LIQUID :AL,ZN: !\n"
                            " PARAMETER G(LIQUID,AL;0) 298.15 +GA#; 3000 Y +GA#+T; 6000 N !\n"
                            " PARAMETER G(LIQUID,ZN;0) 298.15 +GS#+GC#+GOK#; 6000 N !\n"
                            " PARAMETER L(LIQUID,AL,ZN;0) 298.15 +NOWHERE#+LN(T-1000); 6000 N !\n"
                            " PHASE SIGMA % 2 1 1 !\n CONSTITUENT SIGMA :AL,ZN:AL,ZN: !\n"
                            " PARAMETER G(SIGMA,AL:AL;0) 298.15 +1; 6000 N X1 !\n"
                            " PARAMETER TC(SIGMA,AL:AL;0) 298.15 +100; 6000 N !\n"
                            " PARAMETER L(SIGMA,AL,ZN:AL;0) 298.15 +1/(T-2000); 2000 Y +0; 6000 N !\n"
                            " LIST_OF_REFERENCES\n NUMBER SOURCE\n REF0 'A paper' !\n";

// The check of a database text (of the system of `elements`, every
// element when empty), as --check reads it, with the reading's verdict.
Summary checkwith(const std::string& text, std::vector<std::string> elements, tdb::Verdict& verdict) {
  tdb::Request request;
  request.use = tdb::Request::Use::Check;
  request.elements = std::move(elements);
  const std::unique_ptr<tdb::Chosen> c = tdb::select(text, "x.tdb", request, verdict);
  EXPECT_TRUE(c) << (verdict.closing ? verdict.closing->text : "");
  if (!c)
    return {};
  assessment::Assessment a = tdb::assess(*c);
  tdb::ChosenPhases phases(*c);
  return check(a, phases);
}

Summary checked(const std::string& text) {
  tdb::Verdict verdict;
  return checkwith(text, {}, verdict);
}

// What --check shows of a database text: the check's findings and the
// notes of the database's reading, in the order of their lines.
Summary shown(const std::string& text, std::vector<std::string> elements) {
  tdb::Verdict verdict;
  Summary s = checkwith(text, std::move(elements), verdict);
  std::vector<Finding> read;
  for (const tdb::Report& r : verdict.reports)
    read.push_back({r.line, r.note ? Severity::Note : Severity::Error, r.text});
  read.insert(read.end(), s.reading.begin(), s.reading.end());
  s.findings.insert(s.findings.begin(), read.begin(), read.end());
  std::stable_sort(s.findings.begin(), s.findings.end(),
                   [](const Finding& x, const Finding& y) { return x.line < y.line; });
  return s;
}

// The findings of a database whose items are all at line 2, each without
// its "x.tdb:2: ".
std::string atline2(const Summary& s) {
  std::string out;
  for (const Finding& f : s.findings)
    out += findingline("x.tdb", f).substr(9);
  return out;
}

std::string all(const Summary& s) {
  std::string out;
  for (const Finding& f : s.findings)
    out += findingline("x.tdb", f) + "\n";
  return out + closing("x.tdb", s) + "\n";
}

TEST(Check, FindsEachFaultOnTheItemWhoseFaultItIs) {
  EXPECT_EQ(all(checked(kFaults)),
            // A jump is the item's own: GOK and G(LIQUID,ZN;0) only inherit.
            "x.tdb:3: warning: function GA: G jumps by 0.50 J/mol at 1000 K\n"
            "x.tdb:3: error: function GA: G jumps by 499.50 J/mol at 2000 K\n"
            "x.tdb:4: warning: function GS: S jumps by -0.020 J/(mol K) at 1000 K\n"
            "x.tdb:5: note: function GC: Cp jumps by -2.000 J/(mol K) at 1000 K\n"
            "x.tdb:7: note: function CYA is defined but never used\n"
            "x.tdb:7: error: function CYA uses itself through CYB, CYA\n"
            "x.tdb:8: note: function CYB is defined but never used\n"
            "x.tdb:9: error: function BADF: a malformed expression: a \"(\" that no \")\" closes\n"
            "x.tdb:9: note: function BADF is defined but never used\n"
            // Not the parameter of line 15: the first that uses it.
            "x.tdb:10: error: function LATER uses the function NOWHERE, which the database does not define\n"
            "x.tdb:10: note: function LATER is defined but never used\n"
            "x.tdb:13: error: parameter G(LIQUID,AL;0): G jumps by 3000.00 J/mol at 3000 K\n"
            "x.tdb:14: warning: parameter G(LIQUID,ZN;0): Cp is negative from 1198.44 K (-2.397 J/(mol K))\n"
            "x.tdb:16: warning: phase SIGMA has magnetic parameters but no magnetic model; they are ignored\n"
            "x.tdb:16: note: phase SIGMA: 3 of 4 end members have no G parameter (AL:ZN, ZN:AL, ZN:ZN); they are "
            "taken as 0 J/mol\n"
            "x.tdb:18: note: reference X1 is cited but has no text\n"
            "x.tdb:20: warning: parameter L(SIGMA,AL,ZN:AL;0): cannot be evaluated at 2000 K: a division by 0\n"
            "x.tdb: 5 errors, 5 warnings, 7 notes (8 functions, 6 parameters, 6 range limits)\n");
}

// The severity of a jump by its size, at the bounds; and a limit that an
// item shares with a function it uses is no jump of the item's.
// Of every element the check reads each range itself; of a chosen system
// it takes the names the door's reach found. Both find the same: the use
// of LOG noted at the first parameter that calls it, else at the first
// function that the reach reads that does (GA, which the parameter uses,
// before GB, which GA uses); a malformed range read by the check.
TEST(Check, ReadsTheNamesItselfOrTakesTheReachsAlike) {
  const std::string head = " ELEMENT AL FCC_A1 26.98 4577.3 28.32 !\n"
                           " FUNCTION GB 298.15 +10*T*LOG(T); 6000 N !\n"
                           " FUNCTION GA 298.15 +GB#+LOG(T); 6000 N !\n"
                           " PHASE LIQUID % 1 1 !\n CONSTITUENT LIQUID :AL: !\n"
                           " PHASE FCC % 1 1 !\n CONSTITUENT FCC :AL: !\n";
  for (const auto& [params, found] : std::vector<std::pair<std::string, std::string>>{
           {" PARAMETER G(LIQUID,AL;0) 298.15 +GA#; 6000 N !\n"
            " PARAMETER G(FCC,AL;0) 298.15 + 2 * LOG(T); 1000 Y +(T; 6000 N !\n",
            "x.tdb:8: warning: parameter G(LIQUID,AL;0): Cp is negative from 298.15 K (-9.997 J/(mol K))\n"
            "x.tdb:9: note: LOG read as the natural logarithm\n"
            "x.tdb:9: error: parameter G(FCC,AL;0): a malformed expression: a \"(\" that no \")\" closes\n"
            "x.tdb: 1 error, 1 warning, 1 note (2 functions, 2 parameters, 0 range limits)\n"},
           {" PARAMETER G(LIQUID,AL;0) 298.15 +GA#*T; 6000 N !\n",
            "x.tdb:3: note: LOG read as the natural logarithm\n"
            "x.tdb:6: note: phase FCC: 1 of 1 end members has no G parameter (AL); it is taken as 0 J/mol\n"
            "x.tdb:8: warning: parameter G(LIQUID,AL;0): Cp is negative from 298.15 K (-42920.269 J/(mol K))\n"
            "x.tdb: 0 errors, 1 warning, 2 notes (2 functions, 1 parameter, 0 range limits)\n"}}) {
    SCOPED_TRACE(params);
    EXPECT_EQ(all(shown(head + params, {})), found);
    EXPECT_EQ(all(shown(head + params, {"AL"})), found);
  }
}

TEST(Check, AJumpsSeverityByItsSize) {
  struct Case {
    const char* above; // range 2 of F, range 1 being +1000+10*T
    const char* found; // empty: nothing
  };
  const Case cases[] = {
      {"+1000+10*T+1", "warning: function F: G jumps by 1.00 J/mol at 1000 K"},
      {"+1000+10*T+1.01", "error: function F: G jumps by 1.01 J/mol at 1000 K"},
      {"+1000+10*T-0.02", "warning: function F: G jumps by -0.02 J/mol at 1000 K"},
      {"+1000+10*T+0.005", ""},
      {"+1000+10.02*T-20", "warning: function F: S jumps by -0.020 J/(mol K) at 1000 K"},
      {"+1000+10.005*T-5", ""},
      {"+1000+10*T-0.0006*(T-1000)**2", "note: function F: Cp jumps by 1.200 J/(mol K) at 1000 K"},
      {"+1000+10*T-0.0002*(T-1000)**2", ""},
  };
  for (const Case& c : cases) {
    const std::string db = " ELEMENT AL FCC_A1 26.98 4577.3 28.32 !\n"
                           " FUNCTION F 298.15 +1000+10*T; 1000 Y " +
                           std::string(c.above) +
                           "; 6000 N !\n"
                           " PHASE LIQUID % 1 1 !\n CONSTITUENT LIQUID :AL: !\n"
                           " PARAMETER G(LIQUID,AL;0) 298.15 +F#; 1000 Y +F#; 6000 N !\n";
    const Summary s = checked(db);
    const std::string found = atline2(s);
    EXPECT_EQ(found, c.found) << c.above;
    EXPECT_EQ(s.limits, 2u);
  }
}

// A jump is found at a limit in whichever form the database writes it (an
// exponent of E or D, a sign, zeros after the point), and told at its
// value.
TEST(Check, AJumpAtALimitInAnyFormOfIt) {
  for (const char* limit : {"1000", "1000.00", "1.0E+03", "1.0D3", "+1000", "1000.0.0"}) {
    const std::string db = " ELEMENT AL FCC_A1 26.98 4577.3 28.32 !\n"
                           " FUNCTION F 298.15 +1000+10*T; " +
                           std::string(limit) +
                           " Y +1001+10*T; 6000 N !\n"
                           " PHASE LIQUID % 1 1 !\n CONSTITUENT LIQUID :AL: !\n"
                           " PARAMETER G(LIQUID,AL;0) 298.15 +F#; 6000 N !\n";
    const Summary s = checked(db);
    const std::string found = atline2(s);
    EXPECT_EQ(found, "warning: function F: G jumps by 1.00 J/mol at 1000 K") << limit;
    EXPECT_EQ(s.limits, 1u) << limit;
  }
}

} // namespace
} // namespace vellum::check
