#pragma once
// The window's icon, made at build time from a real figure (tools/talvo_icon.cpp).

#include <array>
#include <cstdint>

namespace talvo {

inline constexpr int window_icon_side = 64;
inline constexpr std::size_t window_icon_pixels = window_icon_side * window_icon_side;

// 0xAARRGGBB, row by row, transparent around the figure.
extern const std::array<std::uint32_t, window_icon_pixels> window_icon_argb;

}  // namespace talvo
