#include "indexed_png.hpp"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "display/colours.hpp"
#include "display/layout.hpp"

namespace talvo {
namespace {

std::array<png_byte, 3 * (max_attribute + 1)> rgbi_palette() {
  std::array<png_byte, 3 * (max_attribute + 1)> palette{};
  for (std::uint8_t number = 0; number <= max_attribute; ++number) {
    const Rgb colour = rgbi_colour(number);
    palette[3 * number] = colour.red;
    palette[3 * number + 1] = colour.green;
    palette[3 * number + 2] = colour.blue;
  }
  return palette;
}

std::string system_failure(const std::string& what) { return what + ": " + std::strerror(errno); }

// A new file opened as the user's files are made (mkstemp would make it private).
std::FILE* open_temporary(std::string& name) {
  const int descriptor = mkstemp(name.data());
  if (descriptor < 0) return nullptr;
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(descriptor, 0666 & ~mask);
  std::FILE* file = fdopen(descriptor, "wb");
  if (file == nullptr) close(descriptor);
  return file;
}

// libpng's simplified writer: a colour-mapped image of 16 entries becomes a PNG of
// 4-bit palette indexes.
std::string write_png(const IndexedPicture& picture, std::FILE* file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = max_attribute + 1;
  const auto palette = rgbi_palette();
  if (png_image_write_to_stdio(&image, file, 0, picture.colours.data(), 0, palette.data()) == 0) {
    return image.message;
  }
  return {};
}

}  // namespace

IndexedPicture scaled_picture(const Frame& frame, const Palette& palette, int width, int height) {
  const ScreenRect rect = picture_rect(width, height);
  std::vector<std::uint32_t> scaled(static_cast<std::size_t>(rect.width) *
                                    static_cast<std::size_t>(rect.height));
  ColourPixels numbers{};
  for (std::uint8_t number = 0; number <= max_attribute; ++number) numbers[number] = number;
  PictureScaler().scale(frame, palette, numbers,
                        {scaled.data(), rect.width, rect.height, rect.width});

  IndexedPicture picture{width, height, {}};
  picture.colours.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int row = 0; row < rect.height; ++row) {
    const auto from = scaled.begin() + std::ptrdiff_t{row} * rect.width;
    const auto to = picture.colours.begin() + std::ptrdiff_t{rect.y + row} * width + rect.x;
    std::transform(from, from + rect.width, to,
                   [](std::uint32_t number) { return static_cast<std::uint8_t>(number); });
  }
  return picture;
}

std::string save_indexed_png(const IndexedPicture& picture, const std::filesystem::path& path) {
  std::string temporary = path.string() + ".XXXXXX";
  std::FILE* file = open_temporary(temporary);
  if (file == nullptr) return system_failure("cannot make a file beside " + path.string());
  std::string failure = write_png(picture, file);
  if (std::fflush(file) != 0 && failure.empty()) failure = system_failure("cannot write");
  if (std::fclose(file) != 0 && failure.empty()) failure = system_failure("cannot write");
  if (failure.empty() && std::rename(temporary.c_str(), path.c_str()) != 0) {
    failure = system_failure("cannot put the picture in place");
  }
  if (!failure.empty()) std::remove(temporary.c_str());
  return failure;
}

}  // namespace talvo
