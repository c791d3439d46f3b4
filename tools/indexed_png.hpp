#pragma once
// A picture of colour numbers saved as an indexed PNG whose palette is the sixteen
// RGBI colours, exactly as the screen shows them.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "display/frame.hpp"

namespace talvo {

// One colour number 0-15 per pixel, row by row.
struct IndexedPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> colours;
};

// The frame through the palette, scaled onto width x height pixels as the screen
// scales it: the largest 4:3 rectangle, centred, nearest pixel, black around it.
IndexedPicture scaled_picture(const Frame& frame, const Palette& palette, int width, int height);

// Writes a temporary file beside `path` and renames it into place once complete, so
// that `path` is either the whole picture or untouched. Gives what went wrong, or
// nothing; on failure no file is left behind.
std::string save_indexed_png(const IndexedPicture& picture, const std::filesystem::path& path);

}  // namespace talvo
