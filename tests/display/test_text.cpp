/*
 * Checks the glyph table and draw_text against each other on in-memory frames. cell_shows compares
 * one character cell pixel by pixel with the glyph, while pixels_with counts an attribute over the
 * whole frame, so a test can prove both that the right cells changed and that nothing else did.
 */
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <set>
#include <string_view>

#include "display/text.hpp"

namespace talvo {
namespace {

constexpr Glyph blank{};

// Whether the cell at (row, column) holds the character: its glyph's pixels in the
// attribute, every other pixel of the cell 0.
::testing::AssertionResult cell_shows(const Frame& frame, int row, int column, char character,
                                      std::uint8_t attribute) {
  const Glyph g = glyph(character);
  for (int dy = 0; dy < cell_size; ++dy) {
    for (int dx = 0; dx < cell_size; ++dx) {
      // The leftmost pixel is the highest of the row's cell_size bits: dx 0 shifts by cell_size -
      // 1, the last dx by 0.
      const bool lit = (g[static_cast<std::size_t>(dy)] >> (cell_size - 1 - dx) & 1) != 0;
      const int x = column * cell_size + dx, y = row * cell_size + dy;
      if (frame.at(x, y) != (lit ? attribute : 0)) {
        return ::testing::AssertionFailure() << "pixel " << x << ", " << y << " of '" << character
                                             << "' is " << int{frame.at(x, y)};
      }
    }
  }
  return ::testing::AssertionSuccess();
}

int pixels_with(const Frame& frame, std::uint8_t attribute) {
  int n = 0;
  for (const std::uint8_t pixel : frame.pixels()) n += pixel == attribute ? 1 : 0;
  return n;
}

int lit_pixels(char character) {
  int n = 0;
  for (const std::uint8_t row : glyph(character)) n += std::popcount(row);
  return n;
}

TEST(Glyphs, EveryLetterDigitAndColonHasItsOwnVisibleCell) {
  constexpr std::string_view characters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789:";
  std::set<Glyph> seen;
  for (const char c : characters) {
    EXPECT_NE(glyph(c), blank) << c;
    // The set refuses a glyph it already holds, so second is false for a duplicate shape.
    EXPECT_TRUE(seen.insert(glyph(c)).second) << c << " looks like another character";
  }
  EXPECT_EQ(glyph(' '), blank);
  EXPECT_EQ(glyph('?'), blank);
}

TEST(Text, FillsWholeCellsRightwardOverWhatWasThere) {
  auto frame = std::make_unique<Frame>();
  for (int row = 0; row < frame_height; ++row) {
    for (int column = 0; column < frame_width; ++column) frame->set(column, row, 9);
  }
  draw_text(*frame, 1, 2, "A: z", 15);
  EXPECT_TRUE(cell_shows(*frame, 1, 2, 'A', 15));
  EXPECT_TRUE(cell_shows(*frame, 1, 3, ':', 15));
  EXPECT_TRUE(cell_shows(*frame, 1, 4, ' ', 15));
  EXPECT_TRUE(cell_shows(*frame, 1, 5, 'z', 15));
  // The space counts among the four cells: its pixels too must have turned from 9 to 0.
  EXPECT_EQ(pixels_with(*frame, 9), frame_pixels - 4 * cell_size * cell_size);
}

TEST(Text, LastRowEndsOnTheLastPixelRowAndCellsOffTheFrameAreLeftOut) {
  auto frame = std::make_unique<Frame>();
  draw_text(*frame, 24, 78, "ILLL", 15);
  draw_text(*frame, 23, -3, "LLLI", 15);
  draw_text(*frame, 25, 0, "LLLL", 15);
  draw_text(*frame, -1, 0, "LLLL", 15);
  EXPECT_TRUE(cell_shows(*frame, 24, 78, 'I', 15));
  EXPECT_TRUE(cell_shows(*frame, 24, 79, 'L', 15));
  EXPECT_TRUE(cell_shows(*frame, 23, 0, 'I', 15));
  EXPECT_EQ(pixels_with(*frame, 15), 2 * lit_pixels('I') + lit_pixels('L'));
}

}  // namespace
}  // namespace talvo
