#include "display/colours.hpp"

#include <array>
#include <cstddef>

namespace talvo {

void render_argb(const Frame& frame, const Palette& palette,
                 std::span<std::uint32_t, frame_pixels> out) {
  std::array<std::uint32_t, max_attribute + 1> shown{};
  for (std::uint8_t attribute = 0; attribute <= max_attribute; ++attribute) {
    shown[attribute] = argb(rgbi_colour(palette.colour(attribute)));
  }
  const auto pixels = frame.pixels();
  for (std::size_t i = 0; i < pixels.size(); ++i) out[i] = shown[pixels[i]];
}

}  // namespace talvo
