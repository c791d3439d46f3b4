#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "display/pixel_thresholds.hpp"
#include "figure/arith/backend.hpp"
#include "support/backends.hpp"
#include "support/beside_thresholds.hpp"

namespace talvo {
namespace {

constexpr std::uint32_t beyond = PixelThresholds::beyond;
constexpr Real infinity = std::numeric_limits<Real>::infinity();

struct FrameCase {
  std::int32_t columns, rows;
  double x_min, y_min, x_max, y_max;
};

template <ArithBackend Arith>
class PixelThresholdsOn : public ::testing::Test {
 protected:
  Arith arith;
  WorldWindow window;
  std::int32_t columns = 0, rows = 0;
  PixelThresholds table;

  // The window's scales as the display finds them: the last pixel over the extent.
  void set(const FrameCase& frame) {
    const auto scale = [&](std::int32_t pixels, double low, double high) {
      return arith.to_double(arith.load(pixels - 1) / (arith.load(high) - arith.load(low)));
    };
    window = {true,
              frame.x_min,
              frame.x_max,
              frame.y_min,
              frame.y_max,
              scale(frame.columns, frame.x_min, frame.x_max),
              scale(frame.rows, frame.y_min, frame.y_max)};
    columns = frame.columns;
    rows = frame.rows;
    table.set(arith, window, columns, rows);
    ASSERT_EQ(arith.take_faults(), 0);
  }

  // The pixel by the exact formula rounded to an integer, if it is on the frame.
  std::uint32_t exact(typename Arith::Extended position, std::int32_t pixels) {
    const std::int32_t pixel = arith.to_int32(position);
    arith.take_faults();  // a far coordinate's conversion is invalid, and beyond
    return pixel >= 0 && pixel < pixels ? static_cast<std::uint32_t>(pixel) : beyond;
  }
  // Each coordinate with a y (an x) well inside the frame, both axes checked, and
  // the point the estimate places itself checked too.
  void expect_exact(Real x, Real y) {
    const PixelThresholds::Pixel pixel = table.pixel_of(x, y);
    const std::uint32_t column = exact(column_position(arith, window, x), columns);
    const std::uint32_t row = exact(row_position(arith, window, y), rows);
    EXPECT_EQ(pixel.column, column) << std::hexfloat << "x " << x;
    EXPECT_EQ(pixel.row, row) << std::hexfloat << "y " << y;
    PixelThresholds::Pixel estimated;
    if (table.estimate_is_right(x, y, estimated)) {
      EXPECT_EQ(estimated.column, column) << std::hexfloat << "x " << x;
      EXPECT_EQ(estimated.row, row) << std::hexfloat << "y " << y;
    }
  }
  void expect_exact_at_and_beside_every_threshold() {
    const Real middle_x = table.columns().least()[static_cast<std::size_t>(columns / 2)];
    const Real middle_y = table.rows().least()[static_cast<std::size_t>(rows / 2)];
    for (const Real x : testing::at_and_beside(table.columns().least())) expect_exact(x, middle_y);
    for (const Real y : testing::at_and_beside(table.rows().least())) expect_exact(middle_x, y);
  }
};
TYPED_TEST_SUITE(PixelThresholdsOn, testing::Backends, testing::BackendName);

// The program's frame, frames of other sizes (one pixel, a size whose table fills a
// power of two, a screen's), windows of other shapes, a frame much taller than wide.
TYPED_TEST(PixelThresholdsOn, EveryThresholdAndItsNeighboursAreThePixelsOfTheFormula) {
  const FrameCase frames[] = {
      {640, 200, -30.0, -15.0, 30.0, 15.0},  {1, 1, 0.0, 0.0, 1.0, 1.0},
      {1023, 255, -30.0, -15.0, 30.0, 15.0}, {1920, 1080, 0.1, -2.0, 0.3, -1.0},
      {3, 2, -1e-3, 2.5, 7.0, 2.5000002},    {7, 5000, -0x1p-140, -1e30, 0x1p-140, 1e30},
  };
  for (const FrameCase& frame : frames) {
    SCOPED_TRACE(::testing::Message() << frame.columns << " x " << frame.rows);
    this->set(frame);
    ASSERT_EQ(this->table.columns().least().size(), static_cast<std::size_t>(frame.columns) + 1);
    ASSERT_EQ(this->table.rows().least().size(), static_cast<std::size_t>(frame.rows) + 1);
    this->expect_exact_at_and_beside_every_threshold();
  }
}

// Off the frame, on its edges, the zeros, the infinities and NaNs: beyond the table
// where the formula leaves the frame or is not finite.
TYPED_TEST(PixelThresholdsOn, EdgesAndSpecialValues) {
  this->set({640, 200, -30.0, -15.0, 30.0, 15.0});
  const Real nan = std::numeric_limits<Real>::quiet_NaN();
  const Real specials[] = {0.0F,    -0.0F,     0x1p-149F, -0x1p-149F, -30.05F, -30.0F, 30.0F,
                           30.05F,  15.0F,     -15.0F,    15.1F,      -15.1F,  1e30F,  -1e30F,
                           3.4e38F, -infinity, infinity,  nan,        -nan};
  for (const Real x : specials) {
    for (const Real y : specials) this->expect_exact(x, y);
  }
}

TYPED_TEST(PixelThresholdsOn, AWindowWithoutFiniteFactorsTellsNoPixel) {
  this->set({640, 200, -30.0, -15.0, 30.0, 15.0});
  this->window.scale_x = std::numeric_limits<double>::infinity();
  this->table.set(this->arith, this->window, 640, 200);
  const PixelThresholds::Pixel pixel = this->table.pixel_of(0.0F, 0.0F);
  EXPECT_EQ(pixel.column, beyond);
  EXPECT_EQ(pixel.row, beyond);
  PixelThresholds::Pixel estimated;
  EXPECT_FALSE(this->table.estimate_is_right(0.0F, 0.0F, estimated));
}

}  // namespace
}  // namespace talvo
