// The one place where the display meets SDL.

#include <SDL.h>

#include <array>
#include <chrono>
#include <string>
#include <string_view>

#include "display/colours.hpp"
#include "display/layout.hpp"
#include "display/refresh_pacer.hpp"
#include "display/screen.hpp"

namespace talvo {
namespace {

constexpr int fallback_refresh_hz = 60;
constexpr int argb_pitch = frame_width * static_cast<int>(sizeof(std::uint32_t));

// SDL picks these by itself when no display is reachable; a run nobody can see is
// refused unless asked for.
bool is_invisible_driver(std::string_view driver) {
  return driver == "offscreen" || driver == "dummy";
}

bool named_in_video_driver_hint(std::string_view driver) {
  const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  std::string_view names = hint != nullptr ? hint : "";
  while (!names.empty()) {
    const std::size_t comma = names.find(',');
    const std::string_view name = names.substr(0, comma);
    if (name.size() == driver.size() &&
        SDL_strncasecmp(name.data(), driver.data(), driver.size()) == 0) {
      return true;
    }
    names = comma == std::string_view::npos ? std::string_view{} : names.substr(comma + 1);
  }
  return false;
}

std::uint64_t refresh_period_ns(SDL_Window* window) {
  SDL_DisplayMode mode{};
  const int hz = SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0
                     ? mode.refresh_rate
                     : fallback_refresh_hz;
  return 1'000'000'000U / static_cast<std::uint64_t>(hz);
}

std::uint64_t steady_ns() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

std::string sdl_failure(std::string_view what) { return std::string(what) + ": " + SDL_GetError(); }

// Wayland needs a session's runtime folder; without one its library only adds a
// complaint of its own to standard error before SDL moves on.
void leave_out_wayland_without_a_session() {
  if (SDL_getenv("SDL_VIDEODRIVER") == nullptr && SDL_getenv("WAYLAND_DISPLAY") == nullptr &&
      SDL_getenv("XDG_RUNTIME_DIR") == nullptr) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  }
}

}  // namespace

// Owns what SDL gave; destroying it gives everything back, video subsystem last.
struct Screen::Parts {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  RefreshPacer pacer{0};
  std::array<std::uint32_t, frame_pixels> argb{};

  Parts() = default;
  Parts(const Parts&) = delete;
  Parts& operator=(const Parts&) = delete;
  ~Parts() {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // SDL keeps some state of its own (hints, its bus connection) until it is told
    // to quit, which is right once nothing else of it is in use.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }

  // A borderless full-screen window at the desktop's own size and at (0, 0): without
  // a window manager a smaller one would stay small and off-centre.
  bool create_window(std::string& reason) {
    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
      reason = sdl_failure("cannot read the desktop's size");
      return false;
    }
    // Hidden until the renderer is made: an accelerated renderer may make SDL replace
    // the window, and keys typed into the first one would be lost.
    window = SDL_CreateWindow("talvo", 0, 0, desktop.w, desktop.h,
                              SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS |
                                  SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    if (window == nullptr) reason = sdl_failure("cannot open a window");
    return window != nullptr;
  }

  // Accelerated where possible, else software; never synchronised to the refresh, so
  // that presenting does not hold up the points.
  bool create_renderer(std::string& reason) {
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr) {
      reason = sdl_failure("cannot draw in the window");
      return false;
    }
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                frame_width, frame_height);
    if (texture == nullptr) {
      reason = sdl_failure("cannot make the picture's texture");
      return false;
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return true;
  }
};

std::optional<Screen> Screen::open(std::string& reason) {
  leave_out_wayland_without_a_session();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    reason = sdl_failure("cannot start SDL's video");
    return std::nullopt;
  }
  auto parts = std::make_unique<Parts>();
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  if (is_invisible_driver(driver) && !named_in_video_driver_hint(driver)) {
    reason = "no display is reachable (SDL fell back to its " + std::string(driver) + " driver)";
    return std::nullopt;
  }
  if (!parts->create_window(reason) || !parts->create_renderer(reason)) return std::nullopt;
  parts->pacer = RefreshPacer(refresh_period_ns(parts->window));
  SDL_ShowWindow(parts->window);
  SDL_RaiseWindow(parts->window);
  SDL_ShowCursor(SDL_DISABLE);
  return Screen(std::move(parts));
}

Screen::Screen(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
Screen::Screen(Screen&&) noexcept = default;
Screen& Screen::operator=(Screen&&) noexcept = default;
Screen::~Screen() = default;

void Screen::compose(const Frame& frame, const Palette& palette) {
  render_argb(frame, palette, parts_->argb);
  SDL_UpdateTexture(parts_->texture, nullptr, parts_->argb.data(), argb_pitch);
  SDL_SetRenderDrawColor(parts_->renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(parts_->renderer);
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(parts_->renderer, &width, &height);
  const ScreenRect rect = picture_rect(width, height);
  const SDL_Rect destination{rect.x, rect.y, rect.width, rect.height};
  SDL_RenderCopy(parts_->renderer, parts_->texture, nullptr, &destination);
}

void Screen::present(const Frame& frame, const Palette& palette) {
  compose(frame, palette);
  SDL_RenderPresent(parts_->renderer);
}

void Screen::refresh_if_due(std::uint64_t now_ns, const Frame& frame, const Palette& palette) {
  if (!parts_->pacer.due(now_ns)) return;
  const std::uint64_t started = steady_ns();
  present(frame, palette);
  parts_->pacer.presented(now_ns, steady_ns() - started);
}

ShownPicture Screen::compose_and_read(const Frame& frame, const Palette& palette) {
  compose(frame, palette);
  ShownPicture picture;
  SDL_GetRendererOutputSize(parts_->renderer, &picture.width, &picture.height);
  picture.argb.resize(static_cast<std::size_t>(picture.width) *
                      static_cast<std::size_t>(picture.height));
  SDL_RenderReadPixels(parts_->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, picture.argb.data(),
                       picture.width * static_cast<int>(sizeof(std::uint32_t)));
  return picture;
}

}  // namespace talvo
