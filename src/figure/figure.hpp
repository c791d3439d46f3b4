#pragma once
// A figure as a value: the map's parameters, its start point and the part of the
// plane it is seen through, each a Real as the program stores them. The program
// makes one from each random draw; the tools and the explorer from what was chosen.

#include <algorithm>
#include <cmath>
#include <utility>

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

// Whether every corner is a number, neither infinite nor NaN.
inline bool is_finite(const View& view) {
  return std::isfinite(view.x1) && std::isfinite(view.y1) && std::isfinite(view.x2) &&
         std::isfinite(view.y2);
}

// The view widened about its centre, in x or in y, to the aspect of a frame of
// width x height pixels, so that its pixels are square; the corners sorted. Computed
// in double, each corner rounded once to a Real.
inline View widened_to_aspect(const View& view, int width, int height) {
  const auto wide = [](Real r) { return static_cast<double>(r); };
  const double x_min = wide(std::min(view.x1, view.x2)), x_max = wide(std::max(view.x1, view.x2));
  const double y_min = wide(std::min(view.y1, view.y2)), y_max = wide(std::max(view.y1, view.y2));
  const double view_width = x_max - x_min, view_height = y_max - y_min;
  const auto corners = [](double low, double high, double side) {
    const double centre = low / 2 + high / 2;
    return std::pair{static_cast<Real>(centre - side / 2), static_cast<Real>(centre + side / 2)};
  };
  if (view_width * height < view_height * width) {
    const auto [x1, x2] = corners(x_min, x_max, view_height * width / height);
    return View{x1, static_cast<Real>(y_min), x2, static_cast<Real>(y_max)};
  }
  if (view_height * width < view_width * height) {
    const auto [y1, y2] = corners(y_min, y_max, view_width * height / width);
    return View{static_cast<Real>(x_min), y1, static_cast<Real>(x_max), y2};
  }
  return View{static_cast<Real>(x_min), static_cast<Real>(y_min), static_cast<Real>(x_max),
              static_cast<Real>(y_max)};
}

}  // namespace talvo
