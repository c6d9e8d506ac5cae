#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tdb/store.hpp"

namespace vellum::tdb {
namespace {

TEST(Store, CopiesStayWhereTheyAreAndAligned) {
  Arena arena;
  std::vector<std::span<char>> texts;
  std::vector<std::span<std::uint32_t>> lists;
  const std::string big(3u << 20, 'x'); // larger than a block
  for (std::uint32_t i = 0; i < 100000; ++i) {
    texts.push_back(arena.text(i == 500 ? std::string_view(big) : "T" + std::to_string(i)));
    const std::uint32_t list[] = {i, i + 1, i + 2};
    lists.push_back(arena.copy(std::span<const std::uint32_t>(list, 1 + i % 3)));
  }
  for (std::uint32_t i = 0; i < 100000; ++i) {
    ASSERT_EQ(std::string_view(texts[i].data(), texts[i].size()),
              i == 500 ? std::string_view(big) : "T" + std::to_string(i));
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(lists[i].data()) % alignof(std::uint32_t), 0u);
    ASSERT_EQ(lists[i].size(), 1 + i % 3);
    ASSERT_EQ(lists[i].back(), i + i % 3);
  }
  EXPECT_TRUE(arena.text("").empty());
}

TEST(Store, EqualNamesAreOne) {
  Names names;
  const std::string* a = names.intern("FCC_A1");
  EXPECT_EQ(names.intern(std::string("FCC_") + "A1"), a);
  EXPECT_NE(names.intern("BCC_A2"), a);
  EXPECT_EQ(*a, "FCC_A1");
}

} // namespace
} // namespace vellum::tdb
