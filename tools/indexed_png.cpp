/*
 * Scales a frame into a picture of colour numbers and writes that picture as a PNG with a palette.
 * A PictureMemory is made first for the wanted size, scale_picture fills it, and write_indexed_png
 * saves its picture. The pixels stay numbers throughout, so the order of the palette's entries
 * decides the colours in the file.
 */
#include "indexed_png.hpp"

#include <png.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "display/colours.hpp"
#include "display/layout.hpp"

namespace talvo {
namespace {

std::array<Rgb, max_attribute + 1> rgbi_palette() {
  std::array<Rgb, max_attribute + 1> palette{};
  for (std::uint8_t number = 0; number <= max_attribute; ++number) {
    palette[number] = rgbi_colour(number);
  }
  return palette;
}

// libpng's simplified writer: a colour-mapped image of 16 entries becomes a PNG of
// 4-bit palette indexes, one of up to 256 of 8-bit ones.
std::string write_png_image(const IndexedPicture& picture, std::span<const Rgb> palette,
                            std::FILE* file) {
  // Three bytes an entry, red first, as PNG_FORMAT_RGB_COLORMAP has them: 16 colours make 48
  // bytes.
  std::vector<png_byte> entries;
  for (const Rgb colour : palette)
    entries.insert(entries.end(), {colour.red, colour.green, colour.blue});
  // libpng requires the structure zeroed, apart from the fields set below.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(palette.size());
  // The second 0 is the row stride and means rows packed without gaps, so `colours` must hold
  // width times height bytes.
  if (png_image_write_to_stdio(&image, file, 0, picture.colours.data(), 0, entries.data()) == 0) {
    return image.message;
  }
  return {};
}

}  // namespace

PictureMemory::PictureMemory(int width, int height) {
  const ScreenRect rect = picture_rect(width, height);
  // Widened before multiplying: 50000 by 50000 would overflow an int.
  scaled.resize(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height));
  picture = {width, height, {}};
  // The new pixels are 0, black, and the border keeps that value.
  picture.colours.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

void scale_picture(const Frame& frame, const Palette& palette, PictureMemory& memory) {
  IndexedPicture& picture = memory.picture;
  const ScreenRect rect = picture_rect(picture.width, picture.height);
  ColourPixels numbers{};
  // Each number stands for itself as its pixel value, so the scaler gives colour numbers instead
  // of a screen's pixels.
  for (std::uint8_t number = 0; number <= max_attribute; ++number) numbers[number] = number;
  PictureScaler().scale(frame, palette, numbers,
                        {memory.scaled.data(), rect.width, rect.height, rect.width});
  for (int row = 0; row < rect.height; ++row) {
    const auto from = memory.scaled.begin() + std::ptrdiff_t{row} * rect.width;
    // In an 800x480 picture the rectangle is 640 wide at x 80, so its row 2 starts at 2 * 800 + 80
    // = 1680.
    const auto to = picture.colours.begin() + std::ptrdiff_t{rect.y + row} * picture.width + rect.x;
    std::transform(from, from + rect.width, to,
                   [](std::uint32_t number) { return static_cast<std::uint8_t>(number); });
  }
}

// A stream error says more than libpng's own words.
std::string write_indexed_png(const IndexedPicture& picture, std::span<const Rgb> palette,
                              std::FILE* file) {
  const std::string failure = write_png_image(picture, palette, file);
  // Saved at once, before another call can change errno.
  const int error = errno;
  if (!failure.empty() && std::ferror(file) != 0) {
    return std::string("cannot write: ") + std::strerror(error);
  }
  return failure;
}

std::string write_indexed_png(const IndexedPicture& picture, std::FILE* file) {
  return write_indexed_png(picture, rgbi_palette(), file);
}

}  // namespace talvo
