#include <gtest/gtest.h>
#include "driver/text.hpp"
TEST(Text, Placeholder) { EXPECT_TRUE(true); }
