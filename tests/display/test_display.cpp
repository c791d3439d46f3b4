/*
 * Drives a graphics screen on each arithmetic backend and compares pixels, palette, window and
 * returned errors with values worked out in advance. A typed fixture owns the arithmetic and the
 * screen. Most tests set the graphics mode, then a world window, since both the window and
 * plotting are refused before the mode is set; they then plot a point and search the frame for the
 * pixel it lit. The last test needs no arithmetic and checks how frames and palettes report
 * changes to a copy.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "display/display.hpp"
#include "figure/arith/backend.hpp"
#include "support/backends.hpp"

namespace talvo {
namespace {

using Pixel = std::pair<int, int>;  // column, row
constexpr auto illegal = RunTimeError::illegal_function_call;

// GoogleTest builds a new fixture for each test, so no window, palette or fault carries over from
// one test to the next.
template <ArithBackend Arith>
class DisplayOn : public ::testing::Test {
 protected:
  // Declared before display, whose initializer uses it: members are constructed in order of
  // declaration.
  Arith arith;
  std::unique_ptr<GraphicsScreen<Arith>> display = std::make_unique<GraphicsScreen<Arith>>(arith);

  // The mode has to come first, because a window set without it is an illegal function call.
  void start(Real x1, Real y1, Real x2, Real y2) {
    ASSERT_EQ(display->set_screen_mode(graphics_screen_mode), std::nullopt);
    ASSERT_EQ(display->set_world_window(x1, y1, x2, y2), std::nullopt);
  }
  void start_program_window() { start(-30.0F, -15.0F, 30.0F, 15.0F); }
  // One world unit per pixel: the column is x and the row is 199 - y, exactly.
  void start_unit_window() { start(0.0F, 0.0F, 639.0F, 199.0F); }

  // The pixel the point sets on a cleared screen, if any. The palette lies just past
  // the frame, so a point written beyond the frame's end shows there.
  std::optional<Pixel> landing(Real x, Real y) {
    display->clear_screen();
    // Taken by value, so that the comparison after the plot is with the palette as it was before.
    const Palette palette = display->palette();
    EXPECT_EQ(display->plot_point(x, y, 1), std::nullopt) << x << ", " << y;
    EXPECT_EQ(display->palette(), palette) << x << ", " << y;
    return lit_pixel();
  }
  // Gives the first nonzero pixel, row by row from the top. Callers light at most one, and a pixel
  // drawn with attribute 0 cannot be found this way.
  std::optional<Pixel> lit_pixel() const {
    for (int row = 0; row < frame_height; ++row) {
      for (int column = 0; column < frame_width; ++column) {
        if (display->frame().at(column, row) != 0) return Pixel{column, row};
      }
    }
    return std::nullopt;
  }
};
// The tests reach fixture members through this-> because their base class depends on the type
// parameter.
TYPED_TEST_SUITE(DisplayOn, testing::Backends, testing::BackendName);

// A scale is the last pixel's number over the window's extent: 639 / 60 across and 199 / 30 down.
TYPED_TEST(DisplayOn, ProgramWindowScalesAreTheNearestDoublesAboveTheQuotients) {
  this->start_program_window();
  const WorldWindow& w = this->display->window();
  EXPECT_TRUE(w.active);
  EXPECT_EQ(w.scale_x, 639.0 / 60.0);
  EXPECT_EQ(w.scale_y, 199.0 / 30.0);
  // Exact in extended precision: a double times a small integer.
  EXPECT_GT(static_cast<long double>(w.scale_x) * 60, 639.0L);
  EXPECT_GT(static_cast<long double>(w.scale_y) * 30, 199.0L);
}

// Columns count from x_min and rows down from y_max. The centre lies at 30 * 639 / 60 = 319.5 and
// 15 * 199 / 30 = 99.5, giving pixel 320, 100; y = 12.1 gives 2.9 * 199 / 30, about 19.24, so row
// 19.
TYPED_TEST(DisplayOn, ProgramWindowMapsCornersCentreAndFirstPoint) {
  this->start_program_window();
  const struct {
    Real x, y;
    Pixel pixel;
  } cases[] = {
      {-30.0F, -15.0F, {0, 199}},
      {30.0F, 15.0F, {639, 0}},
      {0.0F, 0.0F, {320, 100}},
      {0.0F, 12.1F, {320, 19}},
  };
  for (const auto& c : cases) EXPECT_EQ(this->landing(c.x, c.y), c.pixel) << c.x << ", " << c.y;
}

TYPED_TEST(DisplayOn, CornersInAnyOrderGiveTheSameWindow) {
  const Real corners[][4] = {{30.0F, 15.0F, -30.0F, -15.0F},
                             {-30.0F, 15.0F, 30.0F, -15.0F},
                             {30.0F, -15.0F, -30.0F, 15.0F}};
  this->start_program_window();
  // Held by value, so that replacing the window in the loop cannot change what it is compared
  // with.
  const WorldWindow expected = this->display->window();
  for (const auto& c : corners) {
    ASSERT_EQ(this->display->set_world_window(c[0], c[1], c[2], c[3]), std::nullopt);
    const WorldWindow& w = this->display->window();
    EXPECT_EQ(w.x_min, expected.x_min);
    EXPECT_EQ(w.x_max, expected.x_max);
    EXPECT_EQ(w.y_min, expected.y_min);
    EXPECT_EQ(w.y_max, expected.y_max);
    EXPECT_EQ(w.scale_x, expected.scale_x);
    EXPECT_EQ(w.scale_y, expected.scale_y);
  }
}

// Positions are rounded ties-to-even and then cut to signed 16 bits before the
// on-screen test, so half a pixel beyond an edge may still land and a far point
// may wrap back onto the screen.
TYPED_TEST(DisplayOn, RoundsTiesToEvenAndCutsTo16BitsBeforeTheScreenTest) {
  // Both scales are 1 here (639 / 639 and 199 / 199), so a half in the table is an exact tie and
  // not the product of a rounded scale.
  this->start_unit_window();
  const struct {
    Real x, y;
    std::optional<Pixel> pixel;
  } cases[] = {
      {-0.5F, 99.0F, Pixel{0, 100}},  // column -1/2 rounds to 0
      {639.5F, 99.0F, std::nullopt},  // column 640
      {0.5F, 99.0F, Pixel{0, 100}},   // ties go to even
      {1.5F, 99.0F, Pixel{2, 100}},
      {638.5F, 99.0F, Pixel{638, 100}},
      {320.0F, 199.5F, Pixel{320, 0}},  // row -1/2 rounds to 0
      {320.0F, -0.5F, std::nullopt},    // row 200
      {0.0F, -1.0F, std::nullopt},      // row 200 at column 0: the first byte past the frame
      {639.5F, 0.0F, std::nullopt},     // column 640 of the last row: that byte too
      {320.0F, 0.5F, Pixel{320, 198}},
      {65856.0F, 99.0F, Pixel{320, 100}},  // column 65536 + 320
      {-65531.0F, 99.0F, Pixel{5, 100}},
      {320.0F, -65437.0F, Pixel{320, 100}},    // row 65536 + 100
      {32768.0F, 99.0F, std::nullopt},         // -32768
      {-32769.0F, 99.0F, std::nullopt},        // 32767
      {-2147483648.0F, 99.0F, Pixel{0, 100}},  // the most negative 32-bit position
      {2147483520.0F, 99.0F, std::nullopt},    // the largest real below 2^31: -128
  };
  for (const auto& c : cases) EXPECT_EQ(this->landing(c.x, c.y), c.pixel) << c.x << ", " << c.y;
}

// The conversion to 32 bits comes before the cut to 16, so a position too large for it is reported
// as an error instead of wrapping onto the screen.
TYPED_TEST(DisplayOn, PositionOutsideThe32BitRangeIsOverflowAndDrawsNothing) {
  const struct {
    Real x, y;
  } cases[] = {
      {2147483648.0F, 0.0F},  // column 2^31
      {3.0e38F, 0.0F},
      {0.0F, 3.0e38F},
      {0.0F, -3.0e38F},
  };
  this->start_program_window();
  for (const auto& c : cases) {
    this->display->clear_screen();
    EXPECT_EQ(this->display->plot_point(c.x, c.y, 1), RunTimeError::overflow) << c.x << ", " << c.y;
    EXPECT_EQ(this->lit_pixel(), std::nullopt);
    // The fault was taken: the next point plots normally.
    EXPECT_EQ(this->landing(0.0F, 0.0F), (Pixel{320, 100}));
  }
}

TYPED_TEST(DisplayOn, WithoutAWindowTheWorldCoordinatesAreThePixel) {
  ASSERT_EQ(this->display->set_screen_mode(graphics_screen_mode), std::nullopt);
  EXPECT_FALSE(this->display->window().active);
  EXPECT_EQ(this->landing(10.5F, 20.5F), (Pixel{10, 20}));
  EXPECT_EQ(this->landing(11.5F, 199.4F), (Pixel{12, 199}));
  EXPECT_EQ(this->landing(65536.0F + 7.0F, 3.0F), (Pixel{7, 3}));
  EXPECT_EQ(this->display->plot_point(3.0e9F, 0.0F, 1), RunTimeError::overflow);
}

TYPED_TEST(DisplayOn, AttributeUsesItsLowByteAndAbove15DrawsAs15) {
  this->start_unit_window();
  // The low byte is taken first and then limited to 15: 0x0103 gives 3, 0x0100 gives 0, and -1
  // gives 255 and so 15.
  const struct {
    std::int16_t attribute;
    std::uint8_t drawn;
  } cases[] = {{0, 0}, {9, 9}, {15, 15}, {16, 15}, {0x0103, 3}, {0x0100, 0}, {-1, 15}};
  for (const auto& c : cases) {
    // No case expects 12, so a second plot that left the pixel alone would be noticed, even for
    // attribute 0.
    ASSERT_EQ(this->display->plot_point(5.0F, 194.0F, 12), std::nullopt);
    ASSERT_EQ(this->display->plot_point(5.0F, 194.0F, c.attribute), std::nullopt);
    // Whatever the pixel held, the later attribute wins; 0 is not transparent.
    EXPECT_EQ(this->display->frame().at(5, 5), c.drawn) << c.attribute;
  }
}

TYPED_TEST(DisplayOn, PaletteEntriesTakeColoursAndMinusOneLeavesThem) {
  ASSERT_EQ(this->display->set_screen_mode(graphics_screen_mode), std::nullopt);
  // A reference, because the checks below must see the entries change as they are set.
  const Palette& palette = this->display->palette();
  for (std::uint8_t i = 0; i <= max_attribute; ++i) EXPECT_EQ(palette.colour(i), i);

  EXPECT_EQ(this->display->set_palette_entry(3, 13), std::nullopt);
  // Entry 3 already holds 13 rather than its initial 3, so this tells leaving the colour alone
  // from resetting it.
  EXPECT_EQ(this->display->set_palette_entry(3, -1), std::nullopt);
  EXPECT_EQ(palette.colour(3), 13);
  EXPECT_EQ(this->display->set_palette_entry(0x0105, 0), std::nullopt);  // entry 5
  EXPECT_EQ(palette.colour(5), 0);
  EXPECT_EQ(this->display->set_palette_entry(15, 15), std::nullopt);
  EXPECT_EQ(palette.colour(15), 15);
}

TYPED_TEST(DisplayOn, ClearKeepsPaletteAndWindowButScreenModeResetsFrameAndPalette) {
  this->start_program_window();
  ASSERT_EQ(this->display->set_palette_entry(0, 4), std::nullopt);
  ASSERT_EQ(this->display->plot_point(0.0F, 0.0F, 7), std::nullopt);

  this->display->clear_screen();
  EXPECT_EQ(this->lit_pixel(), std::nullopt);
  EXPECT_EQ(this->display->palette().colour(0), 4);
  // Landing on the corner shows that the window still maps after a clear. It also leaves pixel
  // 639, 0 lit, which the mode change below has to erase.
  EXPECT_EQ(this->landing(30.0F, 15.0F), (Pixel{639, 0}));

  ASSERT_EQ(this->display->set_screen_mode(graphics_screen_mode), std::nullopt);
  EXPECT_EQ(this->lit_pixel(), std::nullopt);
  EXPECT_EQ(this->display->palette().colour(0), 0);
}

TYPED_TEST(DisplayOn, IllegalFunctionCalls) {
  GraphicsScreen<TypeParam>& d = *this->display;
  EXPECT_EQ(d.set_world_window(-30.0F, -15.0F, 30.0F, 15.0F), illegal);
  EXPECT_EQ(d.plot_point(0.0F, 0.0F, 1), illegal);
  EXPECT_EQ(d.set_screen_mode(7), illegal);
  // Still illegal: the refused mode 7 has not turned graphics on.
  EXPECT_EQ(d.plot_point(0.0F, 0.0F, 1), illegal);

  ASSERT_EQ(d.set_screen_mode(graphics_screen_mode), std::nullopt);
  // A window needs an extent on both axes, as the scales divide by it. The third case has no width
  // either, since 0.0 and -0.0 compare equal.
  EXPECT_EQ(d.set_world_window(1.0F, -15.0F, 1.0F, 15.0F), illegal);
  EXPECT_EQ(d.set_world_window(-30.0F, 2.0F, 30.0F, 2.0F), illegal);
  EXPECT_EQ(d.set_world_window(0.0F, -15.0F, -0.0F, 15.0F), illegal);
  EXPECT_FALSE(d.window().active);

  const struct {
    std::int16_t attribute;
    std::int32_t colour;
  } palette_cases[] = {{16, 0}, {-1, 0}, {0x00FF, -1}, {0, 16}, {0, -2}, {0, 0x10000}};
  for (const auto& c : palette_cases) {
    EXPECT_EQ(d.set_palette_entry(c.attribute, c.colour), illegal)
        << c.attribute << " " << c.colour;
  }
  // None of the refused calls may have changed an entry.
  for (std::uint8_t i = 0; i <= max_attribute; ++i) EXPECT_EQ(d.palette().colour(i), i);
}

// What a display thread copies: each change is reported once, and then held.
TEST(SharedFrame, ACopyLearnsOfEachChangeOnce) {
  Frame frame, frame_copy;
  Palette palette, palette_copy;
  // New objects have nothing to report, so the copies are not told of a change that never
  // happened.
  EXPECT_FALSE(frame.copy_into(frame_copy));
  EXPECT_FALSE(palette.copy_into(palette_copy));
  // The last pixel and the last entry, so that a copy stopping short of the end would show.
  frame.set(frame_width - 1, frame_height - 1, 9);
  palette.set(15, 0);
  EXPECT_TRUE(frame.copy_into(frame_copy));
  EXPECT_TRUE(palette.copy_into(palette_copy));
  EXPECT_EQ(frame_copy, frame);
  EXPECT_EQ(palette_copy, palette);
  EXPECT_FALSE(frame.copy_into(frame_copy));
  EXPECT_FALSE(palette.copy_into(palette_copy));
  // Clearing counts as a change too, and the pixel set above must be gone from the copy.
  frame.clear();
  EXPECT_TRUE(frame.copy_into(frame_copy));
  EXPECT_EQ(frame_copy.at(frame_width - 1, frame_height - 1), 0);
}

}  // namespace
}  // namespace talvo
