#pragma once
// The world-coordinate window through which points are plotted.

namespace talvo {

// The sorted corners and the pixels per world unit; y grows upward, so y_max is row 0.
struct WorldWindow {
  bool active = false;
  double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
  double scale_x = 0, scale_y = 0;
};

}  // namespace talvo
