/*
 * Checks the storage that the database reader builds on: copied texts and lists, interned names,
 * block-wise item lists and short comparison keys. What ties the tests together is that addresses
 * handed out early must survive later growth, so each loop keeps pointers or spans while it adds
 * and compares them only afterwards. The last test holds no storage and compares keys alone.
 */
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
    // The short text is a temporary that dies with this statement, so the check in the second loop
    // passes only if the arena took its own copy.
    texts.push_back(arena.text(i == 500 ? std::string_view(big) : "T" + std::to_string(i)));
    const std::uint32_t list[] = {i, i + 1, i + 2};
    // Lengths cycle through 1, 2 and 3, mixed with texts of varying size, so alignment cannot come
    // about by luck. For i = 5 the list is 5, 6, 7 and its last item is i + i % 3 = 7.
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
  Interned names;
  const std::string* a = names.intern("FCC_A1");
  EXPECT_EQ(names.intern(std::string("FCC_") + "A1"), a);
  EXPECT_NE(names.intern("BCC_A2"), a);
  EXPECT_EQ(*a, "FCC_A1");
  // Through many growths of the table: each text once, where it was put.
  std::vector<const std::string*> kept;
  const auto text = [](int i) {
    return i % 3 ? "AL" + std::to_string(i) : "A_LONG_CONSTITUENT_ARRAY:" + std::to_string(i);
  };
  for (int i = 0; i < 50000; ++i)
    kept.push_back(names.intern(text(i)));
  for (int i = 0; i < 50000; ++i) {
    ASSERT_EQ(names.intern(text(i)), kept[static_cast<std::size_t>(i)]) << i;
    ASSERT_EQ(*kept[static_cast<std::size_t>(i)], text(i));
  }
  EXPECT_EQ(names.intern(""), names.intern(std::string()));
  EXPECT_EQ(names.intern("FCC_A1"), a);
}

TEST(Store, ChunksKeepTheirItemsWhereTheyAre) {
  Chunks<std::uint64_t, 4> items; // blocks of 16
  std::vector<const std::uint64_t*> at;
  for (std::uint64_t i = 0; i < 100; ++i) {
    items.push_back(i * 7);
    at.push_back(&items[i]);
  }
  for (std::uint64_t i = 0; i < 100; ++i)
    ASSERT_EQ(*at[i], i * 7);
  items.truncate(40);
  ASSERT_EQ(items.size(), 40u);
  items.push_back(1);
  // Index 40 is slot 8 of the third block of 16; truncating must keep that place for the next
  // item.
  EXPECT_EQ(&items[40], at[40]);
  EXPECT_EQ(items[40], 1u);
  EXPECT_EQ(items[39], 39u * 7);
}

TEST(Store, ShortKeysTellShortTextsApart) {
  const auto same = [](std::string_view s, std::string_view t) { return ShortKey::of(s).same(ShortKey::of(t), s, t); };
  EXPECT_TRUE(same("G", "G"));
  EXPECT_FALSE(same("G", "TC"));
  EXPECT_FALSE(same("AB", "BA"));
  // The lengths differ though the second text only adds a zero byte, so a key padded with zeros
  // must still count the length.
  EXPECT_FALSE(same("A", std::string_view("A\0", 2)));
  EXPECT_TRUE(same("PH33_BK", "PH33_BK"));
  EXPECT_TRUE(same("AD,AY:VA", "AD,AY:VA"));
  EXPECT_FALSE(same("AD,AY:VA:X", "AD,AY:VA:Y")); // alike in their first eight
  EXPECT_TRUE(same("AD,AY:VA:X", "AD,AY:VA:X"));
  EXPECT_TRUE(same("", ""));
}

} // namespace
} // namespace vellum::tdb
