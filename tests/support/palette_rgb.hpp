#pragma once
// The colours of the program's palette as the tests compare pictures: 0xRRGGBB, the
// pixel a picture read back holds.

#include <cstdint>

#include "display/colours.hpp"
#include "figure/colouring.hpp"

namespace talvo::testing {

inline std::uint32_t packed_rgb(Rgb colour) { return argb(colour) & 0xFFFFFFU; }

// A pixel whose last point is the `n`-th, as the program's palette colours it: black
// where none came (n = 0).
inline std::uint32_t last_point_rgb(std::uint64_t n) {
  return packed_rgb(rgbi_colour(static_cast<std::uint8_t>(palette_permutation[n % 16])));
}

}  // namespace talvo::testing
