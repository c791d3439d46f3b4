#pragma once
// The program's own random generator: a 24-bit linear congruential recurrence
// seeded from the start-up clock reading.

#include <cstdint>

#include "figure/real.hpp"

namespace talvo {

struct RandomState {
  static constexpr std::uint32_t initial = 0x050000;
  static constexpr std::uint32_t multiplier = 0xFD43FD;
  static constexpr std::uint32_t increment = 0xC39EC3;
  static constexpr std::uint32_t mask = 0xFFFFFF;

  std::uint32_t value = initial;
};

// Bits 32-47 of the seed's encoding xor bits 48-63 replace bits 8-23 of the state.
constexpr void seed_random(RandomState& random, double seed) {
  const std::uint64_t e = double_bits(seed);
  const auto h = static_cast<std::uint32_t>(((e >> 32) ^ (e >> 48)) & 0xFFFF);
  random.value = (h << 8) | (random.value & 0xFF);
}

constexpr void advance_random(RandomState& random) {
  random.value =
      (random.value * RandomState::multiplier + RandomState::increment) & RandomState::mask;
}

// The next state divided by 2^24: exactly representable, so nothing is rounded.
constexpr Real random_unit(RandomState& random) {
  advance_random(random);
  return static_cast<Real>(random.value) / 16777216.0F;
}

}  // namespace talvo
