#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "system/single_producer_ring.hpp"

namespace talvo {
namespace {

// A capacity that is no power of two is kept exactly, as one that is.
template <class Ring>
void expect_order_kept_and_overflow_lost(Ring& ring, int capacity) {
  for (int round = 0; round < 3; ++round) {  // round the slots' end
    for (int i = 0; i < capacity; ++i) EXPECT_TRUE(ring.push(i)) << capacity;
    EXPECT_FALSE(ring.push(capacity)) << capacity;
    EXPECT_FALSE(ring.empty());
    for (int i = 0; i < capacity; ++i) EXPECT_EQ(ring.pop(), i) << capacity;
    EXPECT_EQ(ring.pop(), std::nullopt) << capacity;
    EXPECT_TRUE(ring.empty());
  }
}

TEST(SingleProducerRing, KeepsOrderAndLosesWhatComesWhenFull) {
  SingleProducerRing<int, 4> four;
  expect_order_kept_and_overflow_lost(four, 4);
  SingleProducerRing<int, 3> three;
  expect_order_kept_and_overflow_lost(three, 3);
}

// One thread putting in, one taking out, many times round the ring.
TEST(SingleProducerRing, HandsEveryValueAcrossThreadsInOrder) {
  constexpr std::uint32_t count = 200'000;
  SingleProducerRing<std::uint32_t, 8> ring;
  std::thread producer([&ring] {
    for (std::uint32_t i = 0; i < count;) i += ring.push(i) ? 1 : 0;
  });
  std::uint32_t expected = 0;
  while (expected < count) {
    if (const auto value = ring.pop()) {
      ASSERT_EQ(*value, expected);
      ++expected;
    }
  }
  producer.join();
}

}  // namespace
}  // namespace talvo
