#include "assessment/assessment.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace vellum::assessment {
namespace {

// A limit keeps its word as it is and reads its value from the whole word:
// a word that is no number, or is one only in part, has none.
TEST(Limit, KeepsItsWordAndReadsItsValueOnce) {
  struct Case {
    std::string_view word;
    double value; // NaN: none
  };
  const double none = std::nan("");
  const Case cases[] = {
      {"298.15", 298.15}, {"6000.00", 6000}, {"6000", 6000},       {"6.00000E+03", 6000},
      {"6.0D+03", 6000},  {"1.5d2", 150},    {".5", 0.5},          {"700.", 700},
      {"-1", -1},         {"", none},        {"6000.00.00", none}, {"6000K", none},
      {"1E", none},       {"abc", none},
  };
  for (const Case& c : cases) {
    const Limit l = Limit::of(c.word);
    EXPECT_EQ(l.word, c.word);
    EXPECT_EQ(l.word.data(), c.word.data()) << c.word; // a view of the word, not a copy
    if (std::isnan(c.value))
      EXPECT_TRUE(std::isnan(l.value)) << c.word << " read as " << l.value;
    else
      EXPECT_EQ(l.value, c.value) << c.word;
  }
  // The limits a range has when none are written.
  const Assessment a;
  EXPECT_EQ(a.tlow.word, "298.15");
  EXPECT_EQ(a.tlow.value, 298.15);
  EXPECT_EQ(a.thigh.word, "6000");
  EXPECT_EQ(a.thigh.value, 6000);
}

} // namespace
} // namespace vellum::assessment
