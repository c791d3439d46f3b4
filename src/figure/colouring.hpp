#pragma once
// Point colouring: a running count picks the attribute; a fixed permutation of the
// palette turns the attribute cycle into a sequence of sixteen colours.

#include <array>
#include <cstdint>

#include "figure/program_state.hpp"

namespace talvo {

inline constexpr std::array<std::int32_t, 16> palette_permutation = {0,  8, 7,  15, 4, 12, 6, 14,
                                                                     10, 2, 11, 3,  9, 1,  5, 13};

// Counts the point about to be plotted and gives its attribute.
constexpr std::int16_t count_point(ProgramState& s) {
  ++s.point_count;
  return static_cast<std::int16_t>(s.point_count % 16);
}

}  // namespace talvo
