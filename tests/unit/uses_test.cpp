#include "assessment/uses.hpp"

#include <gtest/gtest.h>

namespace vellum::assessment {
namespace {

// 0 uses 1, 1 uses 2, 2 uses 1 (a cycle), 3 uses 0, 4 uses itself, 5 uses
// nothing; 6 uses 5 and 3.
const Uses kGraph = {{1}, {2}, {1}, {0}, {4}, {}, {5, 3}};

std::vector<char> marked(std::initializer_list<int> fs) {
  std::vector<char> m(kGraph.size());
  for (int f : fs)
    m[static_cast<std::size_t>(f)] = true;
  return m;
}

TEST(Uses, ClosureMarksWhatTheRootsUseThroughOthersInTheReachsOrder) {
  std::vector<char> m(kGraph.size());
  EXPECT_EQ(closure(kGraph, std::vector<int>{3}, m), (std::vector<int>{3, 0, 1, 2}));
  EXPECT_EQ(m, marked({3, 0, 1, 2}));
  // The last root found is taken first; what is marked already is not
  // taken again.
  EXPECT_EQ(closure(kGraph, std::vector<int>{5, 6, 0}, m), (std::vector<int>{6, 5}));
  EXPECT_EQ(m, marked({6, 5, 3, 0, 1, 2}));
}

TEST(Uses, SpreadMarksWhatUsesTheMarkedOnesThroughOthers) {
  std::vector<char> m = marked({2});
  spread(kGraph, m);
  EXPECT_EQ(m, marked({2, 1, 0, 3, 6}));
  m = marked({5});
  spread(kGraph, m);
  EXPECT_EQ(m, marked({5, 6}));
}

TEST(Uses, EachCycleOnceFromTheFunctionTheWalkMeetsFirst) {
  std::vector<std::vector<int>> found;
  cycles(kGraph, [&](std::span<const int> path) { found.emplace_back(path.begin(), path.end()); });
  EXPECT_EQ(found, (std::vector<std::vector<int>>{{1, 2}, {4}}));
}

TEST(Uses, OneWordingOfAnUndefinedFunction) {
  EXPECT_EQ(undefineduse("parameter G(LIQUID,AL;0)", "GHSERXX"),
            "parameter G(LIQUID,AL;0) uses the function GHSERXX, which the database does not define");
}

} // namespace
} // namespace vellum::assessment
