// The one place where the display meets the Win32 API. The window is made, drawn and
// destroyed on the display thread; the program's thread only starts and stops it.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "display/colours.hpp"
#include "display/display_thread.hpp"
#include "display/layout.hpp"
#include "display/windows/screen.hpp"

namespace talvo {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr wchar_t window_class[] = L"talvo";
// The icon's number among the program's resources.
constexpr WORD program_icon = 1;
// Asks the display thread to look at its stop request now.
constexpr UINT wake_message = WM_APP;

// `error` is GetLastError's, taken at once. Some failures set none (Wine without a
// display opens no window and says nothing): "Success" would mislead.
std::string system_failure(const char* what, DWORD error) {
  if (error == ERROR_SUCCESS) {
    return std::string(what) + ": the system gave no reason (is there a display?)";
  }
  return std::string(what) + ": " + std::system_category().message(static_cast<int>(error));
}

// The frame as a top-down paletted bitmap: one byte per pixel, the attribute, and
// sixteen colour entries that the palette fills in at each present.
struct PalettedBitmap {
  // The header and colours must stay adjacent and in this order: draw() passes the whole struct as
  // a BITMAPINFO, whose colour table follows its header.
  BITMAPINFOHEADER header;
  std::array<RGBQUAD, max_attribute + 1> colours;
};

PalettedBitmap paletted_bitmap(const Palette& palette) {
  PalettedBitmap bitmap{};
  bitmap.header.biSize = sizeof(BITMAPINFOHEADER);
  bitmap.header.biWidth = frame_width;
  // A negative height marks the first row in memory as the top one; a positive one would show the
  // picture upside down.
  bitmap.header.biHeight = -frame_height;
  bitmap.header.biPlanes = 1;
  bitmap.header.biBitCount = 8;
  bitmap.header.biCompression = BI_RGB;
  bitmap.header.biClrUsed = max_attribute + 1;
  for (std::uint8_t attribute = 0; attribute <= max_attribute; ++attribute) {
    const Rgb colour = rgbi_colour(palette.colour(attribute));
    // RGBQUAD stores blue first, and its fourth byte is reserved and must be zero.
    bitmap.colours[attribute] = {colour.blue, colour.green, colour.red, 0};
  }
  return bitmap;
}

RECT monitor_under_cursor() {
  // If the cursor cannot be read the point stays (0, 0), which lies on the primary monitor.
  POINT cursor{};
  GetCursorPos(&cursor);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY), &info);
  return info.rcMonitor;
}

// A RECT's right and bottom edges lie just outside it, so the plain difference is the size, with
// no one added.
int width_of(const RECT& r) { return r.right - r.left; }
int height_of(const RECT& r) { return r.bottom - r.top; }

// The whole desktop over every monitor, as a screen saver covers it.
RECT virtual_screen() {
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return {left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
          top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

// Each monitor's area, in the window's client coordinates when the window covers
// `covered` of the desktop.
std::vector<RECT> monitor_areas(const RECT& covered) {
  std::vector<RECT> areas;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR, HDC, LPRECT monitor, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<RECT>*>(list)->push_back(*monitor);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&areas));
  for (RECT& area : areas) OffsetRect(&area, -covered.left, -covered.top);
  return areas;
}

}  // namespace

// What the display thread owns and what the program's thread shares with it. The
// thread lives as long as this does; destroying it stops the thread first.
struct Screen::DisplayThread {
  const ScreenKind kind;
  const HWND parent;
  EventHandler hook;

  // Shared with the program's thread.
  WindowOpening opening;
  std::atomic<bool> stopping{false};
  std::atomic<bool> window_lost{false};
  std::atomic<HWND> window{nullptr};

  // The display thread's own.
  std::string reason;  // why the opening failed
  SteadyClock::duration period{};
  ShownPicture on_screen;  // as it was last presented
  RECT parent_area{};
  RECT covered{};              // a saver's part of the desktop: all of it
  std::vector<RECT> monitors;  // a saver's, where it shows a picture each

  // Left empty by the constructor and started by open() once the object is complete, because run()
  // uses the other members from its first step.
  std::thread thread;

  DisplayThread(ScreenKind screen_kind, HWND parent_window, const Frame& shown_frame,
                const Palette& shown_palette, EventHandler message_hook)
      : kind(screen_kind),
        parent(parent_window),
        hook(std::move(message_hook)),
        on_screen(shown_frame, shown_palette) {}
  DisplayThread(const DisplayThread&) = delete;
  DisplayThread& operator=(const DisplayThread&) = delete;
  ~DisplayThread() {
    stopping.store(true, std::memory_order_relaxed);
    if (const HWND shown = window.load()) PostMessageW(shown, wake_message, 0, 0);
    if (thread.joinable()) thread.join();
  }

  void run() {
    const bool made = open_window();
    if (!opening.decide(made, std::move(reason))) return;
    refresh_until_stopped();
    if (!window_lost.load()) DestroyWindow(window.load());
  }

  bool open_window() {
    if (!register_class()) return fail("cannot register the window class");
    const HWND made = create_window();
    if (made == nullptr) return fail("cannot open a window");
    window.store(made);
    period = refresh_period(made);
    // A preview is a child inside another program's window and must not take the focus from it.
    if (kind != ScreenKind::preview) SetForegroundWindow(made);
    return true;
  }

  static bool register_class() {
    WNDCLASSEXW description{};
    description.cbSize = sizeof(description);
    description.lpfnWndProc = window_procedure;
    description.hInstance = GetModuleHandleW(nullptr);
    // The program's own icon, for the taskbar and Alt+Tab, at the sizes they ask.
    description.hIcon = LoadIconW(description.hInstance, MAKEINTRESOURCEW(program_icon));
    description.hIconSm = static_cast<HICON>(
        LoadImageW(description.hInstance, MAKEINTRESOURCEW(program_icon), IMAGE_ICON,
                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    description.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    description.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    description.lpszClassName = window_class;
    return RegisterClassExW(&description) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }

  HWND create_window() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    if (kind == ScreenKind::preview) {
      GetClientRect(parent, &parent_area);
      return CreateWindowExW(0, window_class, L"talvo", WS_CHILD | WS_VISIBLE, 0, 0,
                             width_of(parent_area), height_of(parent_area), parent, nullptr,
                             instance, this);
    }
    if (kind == ScreenKind::window) return desktop_window(instance);
    // Above every other window, the taskbar included: over the whole monitor, and
    // for a screen saver over every monitor, as Windows' savers are.
    const RECT monitor = kind == ScreenKind::saver ? virtual_screen() : monitor_under_cursor();
    if (kind == ScreenKind::saver) {
      covered = monitor;
      monitors = monitor_areas(monitor);
    }
    return CreateWindowExW(WS_EX_TOPMOST, window_class, L"talvo", WS_POPUP | WS_VISIBLE,
                           monitor.left, monitor.top, width_of(monitor), height_of(monitor),
                           nullptr, nullptr, instance, this);
  }

  // The default size where the work area has room for it, else the largest 4:3 that
  // fits; centred on the work area.
  HWND desktop_window(HINSTANCE instance) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    constexpr DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    RECT frame_size{0, 0, 0, 0};
    AdjustWindowRect(&frame_size, style, FALSE);
    const int scale_percent = system_scale_percent();
    const ScreenRect client = picture_rect(
        std::min(width_of(work) - width_of(frame_size), default_window_width * scale_percent / 100),
        std::min(height_of(work) - height_of(frame_size),
                 default_window_height * scale_percent / 100));
    const int width = client.width + width_of(frame_size);
    const int height = client.height + height_of(frame_size);
    return CreateWindowExW(
        0, window_class, L"talvo", style, work.left + (width_of(work) - width) / 2,
        work.top + (height_of(work) - height) / 2, width, height, nullptr, nullptr, instance, this);
  }

  // The display's scaling: the program sees device pixels (its manifest says so), so
  // the window keeps its size to the eye at 125-200 %.
  static int system_scale_percent() {
    constexpr int unscaled_dpi = 96;
    const HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi * 100 / unscaled_dpi : 100;
  }

  static SteadyClock::duration refresh_period(HWND shown) {
    const HDC dc = GetDC(shown);
    const int hz = GetDeviceCaps(dc, VREFRESH);
    ReleaseDC(shown, dc);
    return refresh_period_of(hz > 1 ? hz : 0);  // 0 and 1 stand for the hardware's default
  }

  bool fail(const char* what) {
    reason = system_failure(what, GetLastError());
    return false;
  }

  // Presents, then takes the window's messages until the next refresh.
  void refresh_until_stopped() {
    SteadyClock::time_point next = SteadyClock::now();
    while (!stopping.load(std::memory_order_relaxed) && !window_lost.load()) {
      follow_the_parent();
      follow_the_monitors();
      present_what_changed();
      next = std::max(next + period, SteadyClock::now());
      take_messages_until(next);
    }
  }

  void take_messages_until(SteadyClock::time_point until) {
    for (;;) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      // Rounded up, since 0.3 ms cut down to 0 would end the wait before the refresh is due.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - SteadyClock::now());
      if (left.count() <= 0 || stopping.load(std::memory_order_relaxed)) return;
      // Sleeps until the time is up or a new message arrives. The queue is emptied first because
      // this call does not wake for messages that an earlier look has already seen.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left.count()), QS_ALLINPUT);
    }
  }

  // A preview fills its window at whatever size the window takes.
  void follow_the_parent() {
    if (kind != ScreenKind::preview) return;
    RECT area{};
    if (!GetClientRect(parent, &area) || EqualRect(&area, &parent_area)) return;
    parent_area = area;
    MoveWindow(window.load(), 0, 0, width_of(area), height_of(area), TRUE);
  }

  // A still picture, as while the program waits on its input, costs one comparison
  // per refresh and no present.
  void present_what_changed() {
    if (!on_screen.take_changes()) return;
    const HWND shown = window.load();
    const HDC dc = GetDC(shown);
    draw(dc, shown);
    ReleaseDC(shown, dc);
  }

  // A saver covers every monitor as they come, go or change: looked at each refresh,
  // as the system may tell of them only after the window is made (Wine does).
  void follow_the_monitors() {
    if (kind != ScreenKind::saver) return;
    const RECT now = virtual_screen();
    if (EqualRect(&now, &covered)) return;
    covered = now;
    monitors = monitor_areas(covered);
    MoveWindow(window.load(), covered.left, covered.top, width_of(covered), height_of(covered),
               TRUE);
    on_screen.ask_for_redraw();
  }

  // The copy last taken: in the client area, or on each of a saver's monitors.
  void draw(HDC dc, HWND shown) const {
    const PalettedBitmap bitmap = paletted_bitmap(on_screen.palette());
    SetStretchBltMode(dc, COLORONCOLOR);
    if (!monitors.empty()) {
      for (const RECT& monitor : monitors) draw_in(dc, monitor, bitmap);
      return;
    }
    RECT client{};
    GetClientRect(shown, &client);
    draw_in(dc, client, bitmap);
  }

  // Nearest-pixel scaling into `area` at 4:3, the border black.
  void draw_in(HDC dc, const RECT& area, const PalettedBitmap& bitmap) const {
    const int width = width_of(area), height = height_of(area);
    for (const ScreenRect& r : picture_border(width, height)) {
      const RECT border{area.left + r.x, area.top + r.y, area.left + r.x + r.width,
                        area.top + r.y + r.height};
      FillRect(dc, &border, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    const ScreenRect picture = picture_rect(width, height);
    StretchDIBits(dc, area.left + picture.x, area.top + picture.y, picture.width, picture.height, 0,
                  0, frame_width, frame_height, on_screen.frame().pixels().data(),
                  reinterpret_cast<const BITMAPINFO*>(&bitmap), DIB_RGB_COLORS, SRCCOPY);
  }

  LRESULT on_message(HWND shown, UINT message, WPARAM w, LPARAM l) {
    if (hook(message, w, l)) return 0;
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(shown, &paint);
        draw(dc, shown);
        EndPaint(shown, &paint);
        return 0;
      }
      case WM_ERASEBKGND:
        return 1;  // the present covers every pixel
      case WM_SIZE:
        on_screen.ask_for_redraw();
        return 0;
      case WM_SETCURSOR:
        if (kind == ScreenKind::full_screen || kind == ScreenKind::saver) {
          SetCursor(nullptr);
          return TRUE;
        }
        break;
      case WM_DPICHANGED:  // a window moved to a monitor of other scaling: as suggested
        if (kind == ScreenKind::window) {
          const auto* suggested = reinterpret_cast<const RECT*>(l);
          SetWindowPos(shown, nullptr, suggested->left, suggested->top, width_of(*suggested),
                       height_of(*suggested), SWP_NOZORDER | SWP_NOACTIVATE);
          return 0;
        }
        break;
      case WM_GETMINMAXINFO:
        reinterpret_cast<MINMAXINFO*>(l)->ptMinTrackSize = {smallest_window_width,
                                                            smallest_window_height};
        return 0;
      case WM_DESTROY:
        if (!stopping.load(std::memory_order_relaxed)) window_lost.store(true);
        return 0;
      default:
        break;
    }
    return DefWindowProcW(shown, message, w, l);
  }

  static LRESULT CALLBACK window_procedure(HWND shown, UINT message, WPARAM w, LPARAM l) {
    // The object's address arrives with this message and is kept in the window for later ones.
    // Messages sent earlier find no address and get the default handling. All this happens inside
    // CreateWindowExW, before the window member is set, so handlers use the handle passed to them.
    if (message == WM_NCCREATE) {
      const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(l);
      SetWindowLongPtrW(shown, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    auto* display_thread =
        reinterpret_cast<DisplayThread*>(GetWindowLongPtrW(shown, GWLP_USERDATA));
    if (display_thread == nullptr) return DefWindowProcW(shown, message, w, l);
    return display_thread->on_message(shown, message, w, l);
  }
};

static_assert(PlatformScreen<Screen>);

std::optional<Screen> Screen::open(ScreenKind kind, const Frame& frame, const Palette& palette,
                                   EventHandler hook, std::string& reason, HostWindow parent) {
  auto display_thread =
      std::make_unique<DisplayThread>(kind, parent, frame, palette, std::move(hook));
  if (!start_display_thread(*display_thread, reason)) return std::nullopt;
  display_thread->opening.wait();
  if (display_thread->opening.outcome(reason) != WindowOpening::Outcome::open) return std::nullopt;
  return Screen(std::move(display_thread));
}

Screen::Screen(std::unique_ptr<DisplayThread> display_thread)
    : display_thread_(std::move(display_thread)) {}
Screen::Screen(Screen&&) noexcept = default;
// Assigning over an open screen destroys its display thread object, which stops that thread and
// waits for it.
Screen& Screen::operator=(Screen&&) noexcept = default;
Screen::~Screen() = default;

// A screen that was moved from has no display thread object, so neither this nor presents_done()
// may be called on it.
bool Screen::window_lost() const { return display_thread_->window_lost.load(); }

}  // namespace talvo
