/*
 * Checks that a point's colour attribute is the running count modulo 16, taken from a counter that
 * goes past 32 bits, and that the palette permutation uses each of the 16 colours once.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "figure/colouring.hpp"

namespace talvo {
namespace {

TEST(Colouring, AttributeIsTheRunningCountModuloSixteen) {
  ProgramState s;
  EXPECT_EQ(count_point(s), 1);
  for (int k = 2; k < 16; ++k) count_point(s);
  EXPECT_EQ(count_point(s), 0);  // the 16th point
  EXPECT_EQ(count_point(s), 1);
  // The next call counts point 1001, and 1001 = 62 * 16 + 9.
  s.point_count = 1000;
  EXPECT_EQ(count_point(s), 9);
  s.point_count = UINT64_C(0xFFFFFFFF);  // past any 32-bit counter
  EXPECT_EQ(count_point(s), 0);
  EXPECT_EQ(s.point_count, UINT64_C(0x100000000));
}

TEST(Colouring, PermutationShowsEachColourOnce) {
  auto sorted = palette_permutation;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 16; ++i) EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i);
  EXPECT_EQ(palette_permutation[0], 0);  // attribute 0 is the background
  EXPECT_EQ(palette_permutation[1], 8);
  EXPECT_EQ(palette_permutation[9], 2);
}

}  // namespace
}  // namespace talvo
