// The explorer page's computing side: a figure chosen by its parameters, drawn afresh
// from its first point at each change onto a canvas of the device's own pixels, as
// the renderer draws a native frame. The page's script calls these functions.

#include <emscripten.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "display/view_frame.hpp"
#include "figure/arith/soft_arith.hpp"
#include "figure/clock_reading.hpp"
#include "figure/colouring.hpp"
#include "figure/driver.hpp"
#include "figure/figure.hpp"
#include "figure/orbit.hpp"
#include "figure/time_of_day.hpp"
#include "system/figure_text/figure_text.hpp"
#include "system/web/canvas_pixel.hpp"

namespace talvo {
namespace {

// Each pixel the canvas colour of the last attribute drawn on it, through the
// program's palette; transparent where no point fell.
constexpr std::array<std::uint32_t, max_attribute + 1> attribute_pixels = [] {
  std::array<std::uint32_t, max_attribute + 1> pixels{};
  for (std::size_t attribute = 0; attribute <= max_attribute; ++attribute) {
    pixels[attribute] =
        canvas_pixel(rgbi_colour(static_cast<std::uint8_t>(palette_permutation[attribute])));
  }
  return pixels;
}();

struct CanvasPixels {
  using Value = std::uint32_t;
  static constexpr void add(Value& pixel, std::int16_t attribute) {
    pixel = attribute_pixels[shown_attribute(attribute)];
  }
};

using Canvas = ViewFrame<SoftArith, CanvasPixels>;

// The figure, and its drawing on the canvas of the last begin.
class Explorer {
 public:
  Figure figure;

  // False, drawing nothing, where the view widened to the canvas leaves the Reals.
  bool begin(int width, int height) {
    shown_ = widened_to_aspect(figure.view, width, height);
    per_column_ = (wide(shown_.x2) - wide(shown_.x1)) / (width - 1);
    per_row_ = (wide(shown_.y2) - wide(shown_.y1)) / (height - 1);
    if (!is_finite(shown_)) return false;
    canvas_.emplace(arith_, shown_, width, height);
    s_ = ProgramState{};  // the points counted, and coloured, from the first again
    start_orbit(s_, figure, arith_);
    diverged_ = arith_.take_faults() != 0;
    return true;
  }

  // Up to `points` more points; none once the orbit has left the finite numbers.
  // They are drawn from a copy of the state, which stays in registers, as the
  // program's loop keeps its own.
  TALVO_STATE_IN_REGISTERS void draw(int points) {
    if (diverged_) return;
    ProgramState s = s_;
    Canvas& canvas = *canvas_;
    for (int i = 0; i < points; ++i) {
      if (!point_then_step(s, arith_, canvas)) [[unlikely]] {
        diverged_ = arith_.take_faults() != 0;
        if (diverged_) break;
      }
    }
    s_ = s;
  }

  const std::uint32_t* pixels() const { return canvas_->pixels().data(); }
  std::uint64_t points() const { return s_.point_count; }
  const View& shown() const { return shown_; }

  // The shown view moved by canvas pixels, or scaled by `factor` about a canvas
  // point, computed in double and rounded to Reals; false where that would leave
  // corners that are equal or not finite.
  bool pan(double columns, double rows) {
    return take_view(wide(shown_.x1) - columns * per_column_, wide(shown_.y1) + rows * per_row_,
                     wide(shown_.x2) - columns * per_column_, wide(shown_.y2) + rows * per_row_);
  }
  bool zoom(double factor, double column, double row) {
    const double x = wide(shown_.x1) + column * per_column_;
    const double y = wide(shown_.y2) - row * per_row_;
    return take_view(x - (x - wide(shown_.x1)) / factor, y - (y - wide(shown_.y1)) / factor,
                     x + (wide(shown_.x2) - x) / factor, y + (wide(shown_.y2) - y) / factor);
  }

 private:
  static double wide(Real r) { return static_cast<double>(r); }

  bool take_view(double x1, double y1, double x2, double y2) {
    const View view{static_cast<Real>(x1), static_cast<Real>(y1), static_cast<Real>(x2),
                    static_cast<Real>(y2)};
    if (!is_finite(view) || view.x1 == view.x2 || view.y1 == view.y2) return false;
    figure.view = view;
    return true;
  }

  SoftArith arith_;
  ProgramState s_;
  View shown_ = figure_default::view;
  // The plane's width of a canvas column and height of a row in the shown view;
  // before the first begin, infinite, as for a canvas of one pixel, so no move is taken.
  double per_column_ = std::numeric_limits<double>::infinity();
  double per_row_ = std::numeric_limits<double>::infinity();
  std::optional<Canvas> canvas_;
  bool diverged_ = false;
};

// The page's one explorer, which its calls reach, and the text last given out.
struct Page {
  Explorer explorer;
  std::string text;
};
Page& page() {
  static Page one;
  return one;
}
Explorer& explorer() { return page().explorer; }

}  // namespace
}  // namespace talvo

extern "C" {

// Takes the address's values; gives 0, or which was bad: 1 a, 2 b, 3 start, 4 view.
EMSCRIPTEN_KEEPALIVE int explorer_set(const char* a, const char* b, const char* start,
                                      const char* view) {
  using namespace talvo;
  const std::optional<Real> a_value = parse_real(a), b_value = parse_real(b);
  const auto start_value = parse_point(start);
  const std::optional<View> view_value = parse_view(view);
  if (!a_value) return 1;
  if (!b_value) return 2;
  if (!start_value) return 3;
  if (!view_value) return 4;
  explorer().figure = Figure{.a = *a_value,
                             .b = *b_value,
                             .x0 = (*start_value)[0],
                             .y0 = (*start_value)[1],
                             .view = *view_value};
  return 0;
}

// The figure N of the reading at that time of day, its view the program's; false for
// a time that is not one.
EMSCRIPTEN_KEEPALIVE bool explorer_program_figure(const char* time, int figure) {
  using namespace talvo;
  const std::optional<TimeOfDay> time_of_day = parse_time_of_day(time);
  if (!time_of_day || figure < 1) return false;
  SoftArith arith;
  RandomState random;
  seed_random(random, static_cast<double>(clock_reading(*time_of_day, arith)));
  explorer().figure = nth_program_figure(random, static_cast<std::uint64_t>(figure), arith);
  return true;
}

// Starts the drawing afresh on a canvas of that many pixels; gives its image data, or
// null where the view cannot be widened to it.
EMSCRIPTEN_KEEPALIVE const std::uint32_t* explorer_begin(int width, int height) {
  if (!talvo::explorer().begin(width, height)) return nullptr;
  return talvo::explorer().pixels();
}

EMSCRIPTEN_KEEPALIVE void explorer_draw(int points) { talvo::explorer().draw(points); }
EMSCRIPTEN_KEEPALIVE double explorer_points() {
  return static_cast<double>(talvo::explorer().points());
}
EMSCRIPTEN_KEEPALIVE bool explorer_pan(double columns, double rows) {
  return talvo::explorer().pan(columns, rows);
}
EMSCRIPTEN_KEEPALIVE bool explorer_zoom(double factor, double column, double row) {
  return talvo::explorer().zoom(factor, column, row);
}
EMSCRIPTEN_KEEPALIVE void explorer_whole_view() {
  talvo::explorer().figure.view = talvo::figure_default::view;
}

// The figure in the address's words, and the view as the canvas shows it.
EMSCRIPTEN_KEEPALIVE const char* explorer_address() {
  using namespace talvo;
  const Figure& f = explorer().figure;
  page().text = "a=" + real_text(f.a) + "&b=" + real_text(f.b) +
                "&start=" + point_text(f.x0, f.y0) + "&view=" + view_text(f.view);
  return page().text.c_str();
}
EMSCRIPTEN_KEEPALIVE const char* explorer_shown_view() {
  talvo::page().text = talvo::view_text(talvo::explorer().shown());
  return talvo::page().text.c_str();
}
}
