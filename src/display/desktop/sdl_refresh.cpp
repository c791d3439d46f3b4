// The SDL screen's refresh: at each, the frame and palette presented when they changed,
// or when the window must be drawn again.

#include <SDL.h>
#include <poll.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "display/colours.hpp"
#include "display/desktop/sdl_display_thread.hpp"
#include "display/desktop/x11_faults.hpp"
#include "display/layout.hpp"
#include "time/desktop/elapsed_time.hpp"

namespace talvo {
namespace {

// The frame rows that hold an attribute other than 0, if any do.
std::optional<RowSpan> rows_drawn_on(const Frame& frame) {
  const auto pixels = frame.pixels();
  const auto row_drawn_on = [&pixels](int row) {
    const auto begin = pixels.begin() + row * frame_width;
    return std::any_of(begin, begin + frame_width, [](std::uint8_t pixel) { return pixel != 0; });
  };
  RowSpan rows{0, frame_height};
  while (rows.first < frame_height && !row_drawn_on(rows.first)) ++rows.first;
  if (rows.first == frame_height) return std::nullopt;
  while (!row_drawn_on(rows.end - 1)) --rows.end;
  return rows;
}

ColourPixels colour_pixels(const SDL_PixelFormat* format) {
  ColourPixels pixels{};
  for (std::uint8_t number = 0; number <= max_attribute; ++number) {
    const Rgb colour = rgbi_colour(number);
    pixels[number] = SDL_MapRGB(format, colour.red, colour.green, colour.blue);
  }
  return pixels;
}

}  // namespace

// Presents and takes the events at each refresh, and takes them as they come in
// between, until stopped.
void Screen::DisplayThread::refresh_until_stopped() {
  const auto period_ns = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(period).count());
  if (stopped_before_the_first_drawing(period_ns)) return;
  for (std::uint64_t next = elapsed_ns();;) {
    present_what_changed();
    take_events();
    next = std::max(next + period_ns, elapsed_ns());
    if (stopped_taking_events_until(next)) return;
  }
}

// The program draws its first point a moment after the opening: the first present
// waits for it, up to a refresh, so that the point is not shown a refresh after a
// blank window. Gives whether the screen was stopped meanwhile.
bool Screen::DisplayThread::stopped_before_the_first_drawing(std::uint64_t longest_wait_ns) {
  constexpr std::uint64_t look_every_ns = 100'000;
  const std::uint64_t until = elapsed_ns() + longest_wait_ns;
  while (!on_screen.take_frame() && elapsed_ns() < until) {
    if (stop_comes_within(look_every_ns)) return true;
  }
  return false;
}

bool Screen::DisplayThread::stop_comes_within(std::uint64_t ns) const {
  pollfd watch{stop_descriptor, POLLIN, 0};
  return wait_for_ready(&watch, 1, ns) == 1;
}

// The surface follows the window's size; the picture's place is worked out afresh
// each time, and the border cleared whenever the surface changes. Only the border:
// a fresh surface is new memory, slow to touch the first time, and the picture
// covers the rest anyway.
SDL_Surface* Screen::DisplayThread::surface() {
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (target == nullptr) return nullptr;
  if (target != cleared_surface || target->w != cleared_width || target->h != cleared_height) {
    for (const ScreenRect& r : picture_border(target->w, target->h)) {
      const SDL_Rect border{r.x, r.y, r.width, r.height};
      SDL_FillRect(target, &border, SDL_MapRGB(target->format, 0, 0, 0));
    }
    cleared_surface = target;
    cleared_width = target->w;
    cleared_height = target->h;
    on_screen.ask_for_redraw();
  }
  return target;
}

// Drawn straight into a surface of 32-bit pixels, there only the picture's rows
// `rows`; any other depth through one conversion of the whole picture.
void Screen::DisplayThread::compose(SDL_Surface* target, RowSpan rows) {
  const ScreenRect rect = picture_rect(target->w, target->h);
  if (target->format->BytesPerPixel == sizeof(std::uint32_t)) {
    auto* origin = static_cast<std::uint8_t*>(target->pixels) + rect.y * target->pitch +
                   rect.x * static_cast<int>(sizeof(std::uint32_t));
    scaler.scale_rows(on_screen.frame(), on_screen.palette(), colour_pixels(target->format),
                      {reinterpret_cast<std::uint32_t*>(origin), rect.width, rect.height,
                       target->pitch / static_cast<int>(sizeof(std::uint32_t))},
                      rows);
    return;
  }
  // Grows with the window, so a present allocates only after a resize.
  argb_picture.resize(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height));
  ColourPixels argb_colours{};
  for (std::uint8_t n = 0; n <= max_attribute; ++n) argb_colours[n] = argb(rgbi_colour(n));
  scaler.scale(on_screen.frame(), on_screen.palette(), argb_colours,
               {argb_picture.data(), rect.width, rect.height, rect.width});
  auto* origin = static_cast<std::uint8_t*>(target->pixels) + rect.y * target->pitch +
                 rect.x * target->format->BytesPerPixel;
  SDL_ConvertPixels(rect.width, rect.height, SDL_PIXELFORMAT_ARGB8888, argb_picture.data(),
                    rect.width * static_cast<int>(sizeof(std::uint32_t)), target->format->format,
                    origin, target->pitch);
}

// A still picture, as while the program waits on its input, costs one comparison
// per refresh and no present.
void Screen::DisplayThread::present_what_changed() {
  if (x11::window_gone()) return;
  SDL_Surface* target = surface();
  if (target == nullptr || !on_screen.take_changes()) return;
  present_on(target);
}

// A whole fresh surface, its pages first touched on both sides of the connection,
// takes many times as long to show as the few rows of the first points.
void Screen::DisplayThread::show_only_the_rows_drawn_on(SDL_Surface* target) {
  const std::optional<RowSpan> drawn = rows_drawn_on(on_screen.frame());
  if (!drawn) return;
  const ScreenRect picture = picture_rect(target->w, target->h);
  const RowSpan rows = output_rows_showing(drawn->first, drawn->end - 1, picture.height);
  if (rows.end == rows.first) return;
  compose(target, rows);
  const SDL_Rect band{picture.x, picture.y + rows.first, picture.width, rows.end - rows.first};
  SDL_UpdateWindowSurfaceRects(window, &band, 1);
}

// Shown from the copy that the next refresh compares with.
void Screen::DisplayThread::present_on(SDL_Surface* target) {
  presents.begin();
  if (black_but_for_presents && on_screen.palette().colour(0) == 0) {
    show_only_the_rows_drawn_on(target);
  } else {
    compose(target, {0, picture_rect(target->w, target->h).height});
    SDL_UpdateWindowSurface(window);
  }
  black_but_for_presents = false;
  presents.end();
}

}  // namespace talvo
