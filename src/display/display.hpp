#pragma once
// The display services: the graphics screen's frame and palette, the world window,
// and plotting a point, with the pixel arithmetic done on the backend in force.
// Failures come back as the run-time error for the caller to raise.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "display/frame.hpp"
#include "display/pixel_thresholds.hpp"
#include "display/world_window.hpp"
#include "figure/arith/arith_model.hpp"
#include "figure/arith/backend.hpp"
#include "figure/arith/native.hpp"
#include "figure/real.hpp"
#include "figure/run_time_error.hpp"
#include "figure/services.hpp"

namespace talvo {

using DisplayResult = std::optional<RunTimeError>;

template <ArithBackend Arith>
class GraphicsScreen {
 public:
  explicit GraphicsScreen(Arith& arith) : arith_(arith) {}

  // Mode 8 gives a screen of attribute 0 everywhere and the identity palette; any
  // other mode is error 5. The world window stays as it is.
  DisplayResult set_screen_mode(std::int16_t mode) {
    if (mode != graphics_screen_mode) return RunTimeError::illegal_function_call;
    screen_set_ = true;
    frame_.clear();
    palette_.reset();
    return std::nullopt;
  }

  // Every pixel attribute 0; the palette and the world window stay as they are.
  void clear_screen() { frame_.clear(); }

  // Error 5 unless the attribute's low 8 bits are at most 15 and the colour is
  // 0-15; colour -1 leaves the entry as it is.
  DisplayResult set_palette_entry(std::int16_t attribute, std::int32_t colour) {
    const std::uint8_t entry = low_byte(attribute);
    if (entry > max_attribute || colour < -1 || colour > max_attribute) {
      return RunTimeError::illegal_function_call;
    }
    if (colour != -1) palette_.set(entry, static_cast<std::uint8_t>(colour));
    return std::nullopt;
  }

  // Corners in either order; equal corners, or no screen yet, are error 5.
  DisplayResult set_world_window(Real x1, Real y1, Real x2, Real y2) {
    if (!screen_set_ || x1 == x2 || y1 == y2) return RunTimeError::illegal_function_call;
    window_ = world_window_of(arith_, x1, y1, x2, y2, frame_width - 1, frame_height - 1);
    if constexpr (Arith::native_stand_ins) {
      native_window_ = native_window();
      thresholds_.set(arith_, window_, frame_width, frame_height);
    }
    return std::nullopt;
  }

  // Sets the pixel the point maps to, if it is on the screen; an attribute above 15
  // is drawn as 15. Error 5 before a screen is set, error 6 for a position outside
  // the 32-bit range. Called once per point: no allocation, nothing deferred.
  // In software the window's table places nearly every point; the x87 unit's own
  // exact plot keeps pace with its step.
  DisplayResult plot_point(Real x, Real y, std::int16_t attribute) {
    if constexpr (Arith::native_stand_ins) {
      PixelThresholds::Pixel pixel;
      if (!thresholds_.estimate_is_right(x, y, pixel)) [[unlikely]]
        return plot_off_estimate(x, y, attribute);
      draw_found(pixel, attribute);
      return std::nullopt;
    }
    return plot_exactly(x, y, attribute);
  }

  const Frame& frame() const { return frame_; }
  // For text drawn straight onto the screen, such as the error report.
  Frame& frame() { return frame_; }
  const Palette& palette() const { return palette_; }
  const WorldWindow& window() const { return window_; }

 private:
  // Pixel positions are signed 16-bit numbers, as on the original screen, cut from
  // the 32-bit results of the arithmetic.
  struct Position {
    std::int32_t column, row;
  };
  struct Pixel {
    std::int16_t column, row;
  };

  // The point's position where double decides it, with a window in force (NaN
  // corners before): each of column and row two roundings from the exact value, or
  // beside an axis the axis's own, found exactly.
  struct NativePosition {
    bool decided;
    std::int32_t column, row;
  };
  [[gnu::always_inline]] NativePosition native_position_of(Real x, Real y) const {
    static constexpr native::DoublePair flip{1.0, -1.0};
    const native::DoublePair point{static_cast<double>(x), static_cast<double>(y)};
    const native::DoublePair off_axis = (point * flip + native_window_.from) * native_window_.scale;
    const native::DoublePair position = native::select(
        pixel_test_.magnitude(point) < native_window_.axis_limit, native_window_.axis, off_axis);
    const native::DoublePair nearest = pixel_test_.nearest_integers(position);
    if (!pixel_test_.decides_int32(position, nearest)) [[unlikely]]
      return {false, 0, 0};
    return {true, static_cast<std::int32_t>(nearest[0]), static_cast<std::int32_t>(nearest[1])};
  }

  // The points whose estimate missed, out of the point loop's way: beside a threshold
  // the table still tells; off it, double where that decides, else the exact formula.
  [[gnu::noinline]] DisplayResult plot_off_estimate(Real x, Real y, std::int16_t attribute) {
    if (const PixelThresholds::Pixel pixel = thresholds_.pixel_of(x, y); pixel.found()) {
      draw_found(pixel, attribute);
      return std::nullopt;
    }
    const NativePosition position = native_position_of(x, y);
    if (!position.decided) return plot_exactly(x, y, attribute);
    draw(position.column, position.row, attribute);
    return std::nullopt;
  }

  DisplayResult plot_exactly(Real x, Real y, std::int16_t attribute) {
    if (!screen_set_) return RunTimeError::illegal_function_call;
    const Position position = exact_position_of(x, y);
    // Every fault of the pixel arithmetic is an invalid conversion, which gives
    // int32_of_invalid; the flags, slow to read on the x87 unit, are looked at only then.
    if (position.column == int32_of_invalid || position.row == int32_of_invalid) [[unlikely]] {
      if (const FaultFlags faults = arith_.take_faults(); faults != 0) return fault_error(faults);
    }
    draw(position.column, position.row, attribute);
    return std::nullopt;
  }

  // Most points land on the screen, where the cut to 16 bits changes nothing.
  void draw(std::int32_t column, std::int32_t row, std::int16_t attribute) {
    if (static_cast<std::uint32_t>(column) < unsigned{frame_width} &&
        static_cast<std::uint32_t>(row) < unsigned{frame_height}) [[likely]] {
      frame_.set(column, row, shown_attribute(attribute));
      return;
    }
    draw({wrap_to_int16(column), wrap_to_int16(row)}, attribute);
  }

  // A pixel the table found, which is on the frame.
  void draw_found(PixelThresholds::Pixel pixel, std::int16_t attribute) {
    frame_.set(static_cast<int>(pixel.column), static_cast<int>(pixel.row),
               shown_attribute(attribute));
  }

  void draw(Pixel pixel, std::int16_t attribute) {
    if (on_screen(pixel)) {
      frame_.set(pixel.column, pixel.row, shown_attribute(attribute));
    }
  }

  static constexpr std::uint8_t low_byte(std::int16_t value) {
    return static_cast<std::uint8_t>(value);
  }
  static constexpr bool on_screen(Pixel pixel) {
    return pixel.column >= 0 && pixel.column < frame_width && pixel.row >= 0 &&
           pixel.row < frame_height;
  }

  // The pixel position of a world point, evaluated in extended and rounded to the
  // nearest 32-bit integer, ties to even. Without a window the world coordinates are
  // the pixel position.
  Position exact_position_of(Real x, Real y) { return exact_position(arith_, window_, x, y); }

  static Position exact_position(Arith& arith, const WorldWindow& window, Real x, Real y) {
    if (!window.active) return {arith.to_int32(arith.load(x)), arith.to_int32(arith.load(y))};
    return {arith.to_int32(column_position(arith, window, x)),
            arith.to_int32(row_position(arith, window, y))};
  }

  // The window and its axes as pairs of column and row for the native plot: a point's
  // position is (point * flip + from) * scale, rounded as (x - x_min) * scale_x and
  // (y_max - y) * scale_y are, or the axis's beside an axis.
  struct NativeWindow {
    native::DoublePair from = native::both_of(nan), scale = native::both_of(nan);
    native::DoublePair axis_limit{}, axis{};
  };

  // An x of magnitude below 2^-66 |x_min| leaves x - x_min rounded to -x_min in
  // extended, so its column is that of x = 0; likewise the row of a small y. The
  // program's window puts that column and row half-way between pixels (30 * 639/60 is
  // 319.5), where double cannot decide, and an orbit closing in on the origin stays
  // there: so they are found exactly once per window, unless that faults.
  NativeWindow native_window() const {
    using Pair = native::DoublePair;
    NativeWindow native{Pair{-window_.x_min, window_.y_max},
                        Pair{window_.scale_x, window_.scale_y}};
    constexpr double below_half_an_extended_unit = 0x1p-66;
    Arith scratch;  // whose faults are no point's
    const Position zero = exact_position(scratch, window_, 0.0F, 0.0F);
    if (scratch.take_faults() != 0) return native;
    native.axis_limit =
        Pair{std::fabs(window_.x_min), std::fabs(window_.y_max)} * below_half_an_extended_unit;
    native.axis = Pair{static_cast<double>(zero.column), static_cast<double>(zero.row)};
    return native;
  }

  // Two's complement, so that a far point may wrap onto the screen.
  static constexpr std::int16_t wrap_to_int16(std::int32_t position) {
    return static_cast<std::int16_t>(position);
  }

  Arith& arith_;
  bool screen_set_ = false;
  Frame frame_;
  Palette palette_;
  // NaN until a window is in force, so that no plot is decided in double before.
  static constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  WorldWindow window_{.x_min = nan, .y_max = nan, .scale_x = nan, .scale_y = nan};
  NativeWindow native_window_;
  native::PixelPairTest pixel_test_;
  PixelThresholds thresholds_;
};

}  // namespace talvo
