// Makes talvo's icon from a real figure: the first figure of one start-up reading,
// drawn by the program's own map and colours onto a transparent square. Small sizes,
// where single points read as a grey smudge, and the scalable icon show the ring the
// figure fills instead, in two bold colours. Writes one PNG per size, the SVG and the
// source of the window's icon, and the web app's opaque icons. Run by the build only.

#include <fmt/format.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "display/colours.hpp"
#include "display/window_icon.hpp"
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
  return with_arith(ArithKind::soft, [](auto& arith) {
    RandomState random;
    seed_random(random, static_cast<double>(clock_reading(icon_hour, icon_minute, 0, 0, arith)));
    ProgramState s;
    start_figure(s, random, arith);
    std::vector<Point> points;
    points.reserve(icon_points);
    for (std::uint64_t i = 0; i < icon_points; ++i) {
      const auto attribute = static_cast<std::size_t>(count_point(s));
      const auto colour = static_cast<std::uint8_t>(palette_permutation[attribute]);
      // Black would vanish against a dark panel; the figure keeps its other fifteen.
      if (colour != 0) points.push_back({s.x, s.y, argb(rgbi_colour(colour))});
      map_step(s, arith);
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

// The ring the figure fills, seen from its centre: in each of `sectors` directions
// the nearest and the farthest point, in units of the icon's side, y up.
struct Ring {
  static constexpr int sectors = 96;
  std::array<double, sectors> inner, outer;
};

// The direction of (u, v) as a share of a whole turn, 0 to 1.
double turn_of(double u, double v) { return std::atan2(v, u) / (2 * M_PI) + 0.5; }

int sector_of(double u, double v) {
  return std::min(Ring::sectors - 1, static_cast<int>(turn_of(u, v) * Ring::sectors));
}

double sector_angle(int sector) { return ((sector + 0.5) / Ring::sectors - 0.5) * 2 * M_PI; }

Ring ring_of(const std::vector<Point>& points) {
  const Bounds b = bounds_of(points);
  const double extent = std::max(b.x_max - b.x_min, b.y_max - b.y_min) / (1 - 2 * margin);
  const double x_centre = (b.x_min + b.x_max) / 2, y_centre = (b.y_min + b.y_max) / 2;
  Ring ring;
  ring.inner.fill(std::numeric_limits<double>::max());
  ring.outer.fill(0);
  for (const Point& p : points) {
    const double u = (p.x - x_centre) / extent, v = (p.y - y_centre) / extent;
    const auto s = static_cast<std::size_t>(sector_of(u, v));
    ring.inner[s] = std::min(ring.inner[s], std::hypot(u, v));
    ring.outer[s] = std::max(ring.outer[s], std::hypot(u, v));
  }
  return ring;
}

// The two bold colours of the ring: the program's light cyan, edged in its blue so
// that the ring stands out from a light panel as from a dark one.
constexpr std::uint8_t ring_fill = 11, ring_edge = 1;

// Whether (u, v), from the centre in units of the side, lies within `widening` of the
// ring. Its edges run straight from one sector's middle to the next, as the scalable
// icon's paths do, so that large icons show no steps.
bool in_ring(const Ring& ring, double u, double v, double widening) {
  const double at = turn_of(u, v) * Ring::sectors - 0.5;
  const double below = std::floor(at), share = at - below;
  const auto first =
      static_cast<std::size_t>((static_cast<int>(below) + Ring::sectors) % Ring::sectors);
  const std::size_t second = (first + 1) % Ring::sectors;
  const auto between = [&](const std::array<double, Ring::sectors>& radius) {
    return radius[first] + (radius[second] - radius[first]) * share;
  };
  const double r = std::hypot(u, v);
  return r >= between(ring.inner) - widening && r <= between(ring.outer) + widening;
}

// The ring drawn into a square of `side` pixels, each pixel sampled 8 x 8 times: the
// fill where the ring is, the edge `edge_pixels` wide around it. `zoom` below 1
// draws it smaller, around the middle.
std::vector<std::uint32_t> draw_ring_icon(const Ring& ring, int side, double edge_pixels = 1,
                                          double zoom = 1) {
  constexpr int samples = 8;
  const double edge = edge_pixels / side;
  const Rgb fill = rgbi_colour(ring_fill), rim = rgbi_colour(ring_edge);
  std::vector<std::uint32_t> pixels;
  for (int row = 0; row < side; ++row) {
    for (int column = 0; column < side; ++column) {
      int filled = 0, edged = 0;
      for (int i = 0; i < samples * samples; ++i) {
        const double u = ((column + (i % samples + 0.5) / samples) / side - 0.5) / zoom;
        const double v = (0.5 - (row + (i / samples + 0.5) / samples) / side) / zoom;
        if (in_ring(ring, u, v, 0))
          ++filled;
        else if (in_ring(ring, u, v, edge))
          ++edged;
      }
      const int covered = filled + edged;
      const auto mix = [&](std::uint8_t a, std::uint8_t b) -> std::uint8_t {
        return covered == 0 ? std::uint8_t{0}
                            : static_cast<std::uint8_t>((a * filled + b * edged) / covered);
      };
      const Rgb colour{mix(fill.red, rim.red), mix(fill.green, rim.green),
                       mix(fill.blue, rim.blue)};
      const auto alpha = static_cast<std::uint32_t>(255 * covered / (samples * samples));
      pixels.push_back(alpha << 24 | (argb(colour) & 0xFFFFFFU));
    }
  }
  return pixels;
}

std::string svg_colour(std::uint8_t number) {
  const Rgb c = rgbi_colour(number);
  return fmt::format("#{:02X}{:02X}{:02X}", c.red, c.green, c.blue);
}

// The ring as a scalable icon: its two edges as closed paths, filled between them.
std::string ring_svg(const Ring& ring) {
  constexpr double side = 256;
  const auto edge_path = [&](const std::array<double, Ring::sectors>& radius) {
    std::string path;
    for (int s = 0; s < Ring::sectors; ++s) {
      const double r = radius[static_cast<std::size_t>(s)] * side, a = sector_angle(s);
      path += fmt::format("{}{:.1f},{:.1f} ", s == 0 ? "M" : "L", side / 2 + r * std::cos(a),
                          side / 2 - r * std::sin(a));
    }
    return path + "Z";
  };
  return fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!-- Made by talvo-icon from a real figure; not to be edited. -->\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{0}\" "
      "viewBox=\"0 0 {0} {0}\">\n"
      "  <path fill=\"{1}\" fill-rule=\"evenodd\" stroke=\"{2}\" stroke-width=\"6\" "
      "stroke-linejoin=\"round\" d=\"{3} {4}\"/>\n"
      "</svg>\n",
      side, svg_colour(ring_fill), svg_colour(ring_edge), edge_path(ring.outer),
      edge_path(ring.inner));
}

void write_text(const std::filesystem::path& path, const std::string& text) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::FILE* out = std::fopen(path.c_str(), "w");
  if (out == nullptr || std::fputs(text.c_str(), out) < 0 || std::fclose(out) != 0) {
    fmt::print(stderr, "talvo-icon: cannot write {}\n", path.string());
    std::exit(1);
  }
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
      "#include \"display/window_icon.hpp\"\n\n"
      "namespace talvo {\n\n"
      "const std::array<std::uint32_t, window_icon_pixels> window_icon_argb = {\n";
  for (std::size_t i = 0; i < argb.size(); ++i) {
    text += fmt::format("0x{:08X}U,{}", argb[i], i % 8 == 7 ? "\n" : " ");
  }
  text += "};\n\n}  // namespace talvo\n";
  write_text(path, text);
}

// `argb` over the program's black: opaque, whatever the panel behind.
std::vector<std::uint32_t> on_black(std::vector<std::uint32_t> argb) {
  for (std::uint32_t& pixel : argb) {
    const std::uint32_t alpha = pixel >> 24;
    std::uint32_t opaque = 0xFF000000U;
    for (const int shift : {0, 8, 16}) opaque |= ((pixel >> shift & 0xFFU) * alpha / 255) << shift;
    pixel = opaque;
  }
  return argb;
}

// A home screen's icons, which a launcher shows down to 48 pixels: the ring, bold,
// on black; the maskable one with the ring inside the circle that every mask keeps
// (two fifths of the side from the middle), a little within.
void write_app_icons(const std::filesystem::path& folder, const Ring& ring) {
  const double farthest = *std::max_element(ring.outer.begin(), ring.outer.end());
  for (const int side : {192, 512}) {
    const double edge = side / 48.0;  // a pixel wide at 48
    write_png(folder / fmt::format("talvo-{}.png", side),
              on_black(draw_ring_icon(ring, side, edge)), side);
  }
  constexpr int maskable_side = 512;
  write_png(folder / "talvo-maskable.png",
            on_black(draw_ring_icon(ring, maskable_side, maskable_side / 48.0, 0.36 / farthest)),
            maskable_side);
}

}  // namespace
}  // namespace talvo

// talvo-icon ICON_ROOT WINDOW_ICON_SOURCE [APP_ICONS]: ICON_ROOT/NxN/apps/talvo.png
// for every size of the hicolor theme that desktops look up,
// ICON_ROOT/scalable/apps/talvo.svg, and the window's icon as C++; and, for the web
// app's manifest, APP_ICONS/talvo-192.png, talvo-512.png and talvo-maskable.png.
int main(int argc, char** argv) {
  using namespace talvo;
  if (argc != 3 && argc != 4) {
    fmt::print(stderr, "usage: talvo-icon ICON_ROOT WINDOW_ICON_SOURCE [APP_ICONS]\n");
    return 2;
  }
  const std::vector<Point> points = figure_points();
  const Ring ring = ring_of(points);
  const std::filesystem::path root = argv[1];
  for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
    write_png(root / fmt::format("{0}x{0}", side) / "apps" / "talvo.png",
              side <= 24 ? draw_ring_icon(ring, side) : draw_icon(points, side), side);
  }
  write_text(root / "scalable" / "apps" / "talvo.svg", ring_svg(ring));
  write_window_icon_source(argv[2], draw_icon(points, window_icon_side));
  if (argc == 4) write_app_icons(argv[3], ring);
  return 0;
}
