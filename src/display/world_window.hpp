#pragma once
// The world-coordinate window through which points are plotted.

#include <algorithm>
#include <cstdint>

#include "figure/arith/backend.hpp"
#include "figure/real.hpp"

namespace talvo {

// The sorted corners and the pixels per world unit; y grows upward, so y_max is row 0.
struct WorldWindow {
  bool active = false;
  double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  double scale_x = 0, scale_y = 0;
};

// The window of two corners, in either order, that puts x_max on the last column and
// y_min on the last row; the corners differ. The scales are rounded on `arith`.
template <ArithBackend Arith>
WorldWindow world_window_of(Arith& arith, Real x1, Real y1, Real x2, Real y2,
                            std::int32_t last_column, std::int32_t last_row) {
  WorldWindow window;
  window.x_min = static_cast<double>(std::min(x1, x2));
  window.x_max = static_cast<double>(std::max(x1, x2));
  window.y_min = static_cast<double>(std::min(y1, y2));
  window.y_max = static_cast<double>(std::max(y1, y2));
  const auto scale = [&arith](std::int32_t last_pixel, double low, double high) {
    return arith.to_double(arith.load(last_pixel) / (arith.load(high) - arith.load(low)));
  };
  window.scale_x = scale(last_column, window.x_min, window.x_max);
  window.scale_y = scale(last_row, window.y_min, window.y_max);
  window.active = true;
  return window;
}

}  // namespace talvo
