#pragma once
// A colour as a canvas's image data holds it.

#include <cstdint>

#include "display/colours.hpp"

namespace talvo {

// Red, green, blue, alpha in memory.
constexpr std::uint32_t canvas_pixel(Rgb colour) {
  return 0xFF000000U | static_cast<std::uint32_t>(colour.blue) << 16 |
         static_cast<std::uint32_t>(colour.green) << 8 | colour.red;
}

}  // namespace talvo
