#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "system/single_producer_ring.hpp"

namespace talvo {
namespace {

TEST(SingleProducerRing, KeepsOrderAndLosesWhatComesWhenFull) {
  SingleProducerRing<int, 4> ring;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(ring.push(i));
  EXPECT_FALSE(ring.push(4));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ring.pop(), i);
  EXPECT_EQ(ring.pop(), std::nullopt);
  EXPECT_TRUE(ring.push(5));
  EXPECT_EQ(ring.pop(), 5);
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
