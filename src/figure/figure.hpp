#pragma once
// A figure as a value: the map's parameters, its start point and the part of the
// plane it is seen through, each a Real as the program stores them. The program
// makes one from each random draw; the tools and the explorer from what was chosen.

#include "figure/real.hpp"

namespace talvo {

// Two corners of the plane, in either order.
struct View {
  Real x1, y1, x2, y2;
  friend bool operator==(const View&, const View&) = default;
};

namespace figure_default {
inline constexpr Real b = real_from_bits(0x3F7FF2E5);        // nearest 0.9998
inline constexpr Real start_y = real_from_bits(0x4141999A);  // nearest 12.1
inline constexpr View view{-30.0F, -15.0F, 30.0F, 15.0F};
}  // namespace figure_default

// The program's figures differ only in a; the others are the program's own.
struct Figure {
  Real a = 0;
  Real b = figure_default::b;
  Real x0 = 0;
  Real y0 = figure_default::start_y;
  View view = figure_default::view;
  friend bool operator==(const Figure&, const Figure&) = default;
};

}  // namespace talvo
