#pragma once
// A picture of colour numbers saved as an indexed PNG whose palette is the sixteen
// RGBI colours, exactly as the screen shows them.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "display/colours.hpp"
#include "display/frame.hpp"

namespace talvo {

// One colour number per pixel, row by row: 0-15 of the RGBI colours unless the
// picture is written with a palette of its own.
struct IndexedPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> colours;
};

// The memory of one picture, taken before the render so that a size too large for
// the machine fails before the first point; throws std::bad_alloc.
struct PictureMemory {
  PictureMemory(int width, int height);

  IndexedPicture picture;
  std::vector<std::uint32_t> scaled;  // the 4:3 rectangle, before it is placed
};

// The frame through the palette into `memory.picture`, scaled as the screen scales
// it: the largest 4:3 rectangle, centred, nearest pixel, black around it.
void scale_picture(const Frame& frame, const Palette& palette, PictureMemory& memory);

// Writes the picture as a PNG into `file`, which stays open; gives what went wrong,
// or nothing. Its colour numbers are RGBI colours, or those of `palette` (at most 256).
std::string write_indexed_png(const IndexedPicture& picture, std::FILE* file);
std::string write_indexed_png(const IndexedPicture& picture, std::span<const Rgb> palette,
                              std::FILE* file);

}  // namespace talvo
