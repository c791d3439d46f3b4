// Makes talvo's icon from a real figure: the first figure of one start-up reading,
// drawn by the program's own map and colours onto a transparent square. Writes one
// PNG per size and the source of the window's icon. Run by the build only.

#include <fmt/format.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "display/colours.hpp"
#include "display/desktop/window_icon.hpp"
#include "figure/arith/arith.hpp"
#include "figure/clock_reading.hpp"
#include "figure/colouring.hpp"
#include "figure/orbit.hpp"

namespace talvo {
namespace {

// 03:00:00.00 gives a star that stays readable at the smallest sizes.
constexpr int icon_hour = 3, icon_minute = 0;
constexpr std::uint64_t icon_points = 60'000;
constexpr double margin = 0.04;  // of the side, on each edge

struct Point {
  double x, y;
  std::uint32_t argb;
};

// The figure's points with the colour each is drawn in, as the program counts them.
std::vector<Point> figure_points() {
  return with_arith(ArithKind::soft, [](auto& m) {
    RandomState random;
    seed_random(random, static_cast<double>(clock_reading(icon_hour, icon_minute, 0, 0, m)));
    ProgramState s;
    start_figure(s, random, m);
    std::vector<Point> points;
    points.reserve(icon_points);
    for (std::uint64_t i = 0; i < icon_points; ++i) {
      const auto attribute = static_cast<std::size_t>(count_point(s));
      const auto colour = static_cast<std::uint8_t>(palette_permutation[attribute]);
      // Black would vanish against a dark panel; the figure keeps its other fifteen.
      if (colour != 0) points.push_back({s.x, s.y, argb(rgbi_colour(colour))});
      map_step(s, m);
    }
    return points;
  });
}

struct Bounds {
  double x_min = std::numeric_limits<double>::max(), x_max = -x_min;
  double y_min = x_min, y_max = -x_min;
};

Bounds bounds_of(const std::vector<Point>& points) {
  Bounds b;
  for (const Point& p : points) {
    b.x_min = std::min(b.x_min, p.x), b.x_max = std::max(b.x_max, p.x);
    b.y_min = std::min(b.y_min, p.y), b.y_max = std::max(b.y_max, p.y);
  }
  return b;
}

// The figure fitted into a square of `side` pixels, round things kept round, y up;
// 0xAARRGGBB, transparent where no point falls.
std::vector<std::uint32_t> draw_icon(const std::vector<Point>& points, int side) {
  const Bounds b = bounds_of(points);
  const double extent = std::max(b.x_max - b.x_min, b.y_max - b.y_min);
  const double scale = side * (1 - 2 * margin) / extent;
  const double x_centre = (b.x_min + b.x_max) / 2, y_centre = (b.y_min + b.y_max) / 2;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) *
                                    static_cast<std::size_t>(side));
  for (const Point& p : points) {
    const auto column = static_cast<int>(side / 2.0 + (p.x - x_centre) * scale);
    const auto row = static_cast<int>(side / 2.0 - (p.y - y_centre) * scale);
    if (column < 0 || column >= side || row < 0 || row >= side) continue;
    pixels[static_cast<std::size_t>(row * side + column)] = p.argb;
  }
  return pixels;
}

void write_png(const std::filesystem::path& path, const std::vector<std::uint32_t>& argb,
               int side) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(side);
  image.height = static_cast<png_uint_32>(side);
  image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in a little-endian machine's memory
  std::filesystem::create_directories(path.parent_path());
  if (png_image_write_to_file(&image, path.c_str(), 0, argb.data(), 0, nullptr) == 0) {
    fmt::print(stderr, "talvo-icon: cannot write {}: {}\n", path.string(), image.message);
    std::exit(1);
  }
}

void write_window_icon_source(const std::filesystem::path& path,
                              const std::vector<std::uint32_t>& argb) {
  std::string text =
      "// Made by talvo-icon from a real figure; not to be edited.\n"
      "#include \"display/desktop/window_icon.hpp\"\n\n"
      "namespace talvo {\n\n"
      "const std::array<std::uint32_t, window_icon_pixels> window_icon_argb = {\n";
  for (std::size_t i = 0; i < argb.size(); ++i) {
    text += fmt::format("0x{:08X}U,{}", argb[i], i % 8 == 7 ? "\n" : " ");
  }
  text += "};\n\n}  // namespace talvo\n";
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr || std::fputs(text.c_str(), out) < 0 || std::fclose(out) != 0) {
    fmt::print(stderr, "talvo-icon: cannot write {}\n", path.string());
    std::exit(1);
  }
}

}  // namespace
}  // namespace talvo

// talvo-icon ICON_ROOT WINDOW_ICON_SOURCE: ICON_ROOT/NxN/apps/talvo.png for every
// size of the hicolor theme that desktops look up, and the window's icon as C++.
int main(int argc, char** argv) {
  using namespace talvo;
  if (argc != 3) {
    fmt::print(stderr, "usage: talvo-icon ICON_ROOT WINDOW_ICON_SOURCE\n");
    return 2;
  }
  const std::vector<Point> points = figure_points();
  for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
    write_png(std::filesystem::path(argv[1]) / fmt::format("{0}x{0}", side) / "apps" / "talvo.png",
              draw_icon(points, side), side);
  }
  write_window_icon_source(argv[2], draw_icon(points, window_icon_side));
  return 0;
}
