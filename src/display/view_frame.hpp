#pragma once
// A frame of any size seen through a view of the plane: a point lands on the pixel the
// program's world window gives it, with the frame's last column and row in place of
// 639 and 199, and a point off the frame is not drawn. What a pixel keeps is the
// `Pixels` policy's: the last attribute drawn there, or how often it was visited.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "display/frame.hpp"
#include "display/pixel_thresholds.hpp"
#include "display/world_window.hpp"
#include "figure/arith/backend.hpp"
#include "figure/arith/native.hpp"
#include "figure/figure.hpp"
#include "figure/real.hpp"

namespace talvo {

// Each pixel the last attribute drawn on it, above 15 drawn as 15, as the screen does.
struct AttributePixels {
  using Value = std::uint8_t;
  static constexpr void add(Value& pixel, std::int16_t attribute) {
    pixel = shown_attribute(attribute);
  }
};

// Each pixel the number of points drawn on it, held at the largest count.
struct VisitPixels {
  using Value = std::uint32_t;
  static constexpr void add(Value& pixel, std::int16_t) {
    if (pixel != std::numeric_limits<Value>::max()) ++pixel;
  }
};

template <ArithBackend Arith, class Pixels>
class ViewFrame {
 public:
  // The view's corners differ; throws std::bad_alloc for a frame too large.
  ViewFrame(Arith& arith, const View& view, int width, int height)
      : arith_(arith),
        width_(width),
        height_(height),
        window_(world_window_of(arith, view.x1, view.y1, view.x2, view.y2, width - 1, height - 1)),
        pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    thresholds_.set(arith, window_, width, height);
  }

  // Called once per point: nothing allocated, no fault raised.
  void plot_point(Real x, Real y, std::int16_t attribute) {
    PixelThresholds::Pixel pixel;
    if (!thresholds_.estimate_is_right(x, y, pixel)) [[unlikely]]
      return plot_off_estimate(x, y, attribute);
    draw(pixel, attribute);
  }

  // Row by row from the top-left corner.
  const std::vector<typename Pixels::Value>& pixels() const { return pixels_; }

 private:
  // Beside a threshold the table still tells; off it, or off the frame, the exact
  // formula, held within the frame's edges so that it never faults.
  [[gnu::noinline]] void plot_off_estimate(Real x, Real y, std::int16_t attribute) {
    if (const PixelThresholds::Pixel pixel = thresholds_.pixel_of(x, y); pixel.found()) {
      return draw(pixel, attribute);
    }
    if (!native::is_finite(x) || !native::is_finite(y)) return;
    const std::int32_t column = held_pixel(arith_, column_position(arith_, window_, x), width_);
    const std::int32_t row = held_pixel(arith_, row_position(arith_, window_, y), height_);
    if (column < 0 || column >= width_ || row < 0 || row >= height_) return;
    draw({static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(row)}, attribute);
  }

  void draw(PixelThresholds::Pixel pixel, std::int16_t attribute) {
    const std::size_t at = std::size_t{pixel.row} * static_cast<std::size_t>(width_) + pixel.column;
    Pixels::add(pixels_[at], attribute);
  }

  Arith& arith_;
  int width_, height_;
  WorldWindow window_;
  PixelThresholds thresholds_;
  std::vector<typename Pixels::Value> pixels_;
};

}  // namespace talvo
