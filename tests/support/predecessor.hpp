#pragma once
// Stepping the generator back, to start a figure from any state a test names.

#include <cstdint>

#include "figure/random.hpp"

namespace talvo::testing {

// The state whose successor is `state`: the multiplier is odd, so it has an inverse
// modulo 2^24 (Newton's iteration doubles the correct low bits each time).
constexpr std::uint32_t predecessor(std::uint32_t state) {
  std::uint32_t inverse = 1;
  for (int i = 0; i < 5; ++i) {
    inverse = (inverse * (2 - RandomState::multiplier * inverse)) & RandomState::mask;
  }
  return ((state - RandomState::increment) * inverse) & RandomState::mask;
}

}  // namespace talvo::testing
