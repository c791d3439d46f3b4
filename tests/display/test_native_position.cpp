#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "display/display.hpp"
#include "figure/arith/arith.hpp"
#include "figure/arith/backend.hpp"
#include "figure/orbit.hpp"
#include "support/beside_thresholds.hpp"
#include "support/predecessor.hpp"

namespace talvo {
namespace {

#if TALVO_HAVE_X87

// The software display, which positions points natively where that is exact, against
// the x87 unit's, on the program's window.
class NativePosition : public ::testing::Test {
 protected:
  SoftArith soft;
  X87Arith x87;
  GraphicsScreen<SoftArith> natively{soft};
  GraphicsScreen<X87Arith> on_x87{x87};

  void SetUp() override {
    start(natively);
    start(on_x87);
  }
  template <ArithBackend Arith>
  static void start(GraphicsScreen<Arith>& display) {
    ASSERT_EQ(display.set_screen_mode(graphics_screen_mode), std::nullopt);
    ASSERT_EQ(display.set_world_window(-30.0F, -15.0F, 30.0F, 15.0F), std::nullopt);
  }

  void plot(Real x, Real y, std::int16_t attribute) {
    ASSERT_EQ(natively.plot_point(x, y, attribute), std::nullopt) << x << ", " << y;
    ASSERT_EQ(on_x87.plot_point(x, y, attribute), std::nullopt) << x << ", " << y;
  }
  bool same_frames() const {
    return std::ranges::equal(natively.frame().pixels(), on_x87.frame().pixels());
  }
};

// The window's centre maps half-way between pixels (column 319.5, row 99.5): near it
// double cannot decide, and where x - x_min or y_max - y rounds to a corner in
// extended (|x| below 2^-66 * 30, |y| below 2^-66 * 15) the exact position of 0 serves.
TEST_F(NativePosition, NearTheWindowsCentreIsThePositionOfTheModel) {
  std::vector<Real> near_zero = {
      0.0F,       0x1p-149F,       0x1p-126F,  0x1p-100F, 0x1.dfffffp-63F, 0x1.ep-63F,
      0x1p-62F,   0x1.dfffffp-62F, 0x1.ep-62F, 0x1p-61F,  0x1p-60F,        0x1p-59F,
      0x1.8p-59F, 0x1p-52F,        0x1p-45F,   0x1p-40F,  0x1p-30F,        0x1p-10F};
  const std::size_t magnitudes = near_zero.size();
  for (std::size_t i = 0; i < magnitudes; ++i) near_zero.push_back(-near_zero[i]);
  for (const Real x : near_zero) {
    for (const Real y : near_zero) {
      natively.clear_screen();
      on_x87.clear_screen();
      plot(x, y, 1);
      EXPECT_TRUE(same_frames()) << std::hexfloat << x << ", " << y;
    }
  }
}

// Every pixel's first column and row and the floats beside them, the thresholds of
// the program's window, each point alone on the screen.
TEST_F(NativePosition, AtAndBesideEveryThresholdIsThePositionOfTheModel) {
  PixelThresholds thresholds;
  thresholds.set(soft, natively.window(), frame_width, frame_height);
  const std::vector<Real> xs = testing::at_and_beside(thresholds.columns().least());
  const std::vector<Real> ys = testing::at_and_beside(thresholds.rows().least());
  const auto expect_same = [&](Real x, Real y) {
    natively.clear_screen();
    on_x87.clear_screen();
    plot(x, y, 1);
    EXPECT_TRUE(same_frames()) << std::hexfloat << x << ", " << y;
  };
  for (const Real x : xs) expect_same(x, 0x1.8p-3F);
  for (const Real y : ys) expect_same(0x1.8p-3F, y);
}

// Long orbits drawn on both, each point in its own colour, the frames compared often
// enough that a misplaced point shows before it is drawn over: one that closes in on
// the origin, and the a = 0.75 orbit that spirals into the denormals.
TEST_F(NativePosition, LongOrbitsLightTheSamePixels) {
  constexpr long points = 2'000'000;
  constexpr long points_between_looks = 1024;
  for (const std::uint32_t state : {0x4A857AU, 0x000000U}) {
    RandomState random{testing::predecessor(state)};
    ProgramState s;
    start_figure(s, random, soft);
    for (long i = 0; i < points; ++i) {
      plot(s.x, s.y, static_cast<std::int16_t>(1 + i % 15));
      map_step(s, soft);
      if (i % points_between_looks == 0 && !same_frames()) {
        FAIL() << "state 0x" << std::hex << state << std::dec << ", point " << i;
      }
    }
  }
}

#endif

}  // namespace
}  // namespace talvo
