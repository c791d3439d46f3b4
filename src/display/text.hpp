#pragma once
// Text on the graphics screen in 8 x 8 character cells, 80 columns by 25 rows.

#include <array>
#include <cstdint>
#include <string_view>

#include "display/frame.hpp"

namespace talvo {

inline constexpr int cell_size = 8;
inline constexpr int text_columns = frame_width / cell_size;

// One row of pixels per byte, top first, bit 7 the leftmost pixel.
using Glyph = std::array<std::uint8_t, cell_size>;

// The cell of a letter, digit, ':' or space; any other character is a blank cell.
Glyph glyph(char character);

// Writes the text from cell (row, column) rightward. Every pixel of each cell is
// written: the glyph's in the attribute (0-15), the rest in attribute 0. Parts of
// cells outside the frame are left out.
void draw_text(Frame& frame, int row, int column, std::string_view text, std::uint8_t attribute);

}  // namespace talvo
