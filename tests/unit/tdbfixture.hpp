// A small database for the tests of the database wing, and the helpers
// that read, choose and prepare it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tdb/database.hpp"
#include "tdb/forms.hpp"
#include "tdb/frontend.hpp"
#include "tdb/system.hpp"

namespace vellum::tdb::test {

inline const std::string kDb = " ELEMENT /- ELECTRON_GAS 0 0 0 !\n ELEMENT VA VACUUM 0 0 0 !\n"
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

// The database of `text`, its system of `els` and that system's forms.
inline std::unique_ptr<Chosen> choosefrom(const std::string& text, const std::vector<std::string>& els) {
  auto c = std::make_unique<Chosen>();
  std::optional<Report> error;
  c->db = readdatabase(text, error);
  EXPECT_FALSE(error) << error->text;
  std::string unknown;
  c->sys = choose(c->db, els, unknown);
  EXPECT_EQ(unknown, "");
  c->forms = forms(c->db, c->sys);
  return c;
}

// The listing that prepare() writes for a text, and its verdict.
struct Prepared {
  Verdict verdict;
  std::string listing;
};
inline Prepared prepared(const std::string& text, const std::string& label = "x.tdb", const Request& request = {}) {
  Prepared p;
  p.verdict = prepare(text, label, request, p.listing);
  return p;
}

// Reports one a line, "LINE: TEXT", notes marked.
inline std::string said(const std::vector<Report>& reports) {
  std::string all;
  for (const Report& r : reports)
    all += std::to_string(r.line) + ": " + (r.note ? "note: " : "") + r.text + "\n";
  return all;
}

// The lines of a text.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> r;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    r.push_back(l);
  return r;
}

} // namespace vellum::tdb::test
