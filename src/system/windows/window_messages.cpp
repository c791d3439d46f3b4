#include "system/windows/window_messages.hpp"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

#include "system/keyboard/keyboard_event.hpp"
#include "system/windows/scan_codes.hpp"

namespace talvo {
namespace {

// A hand resting on the mouse moves it by a pixel or two; that does not end a saver.
constexpr int saver_mouse_slack = 4;

bool held(int virtual_key) { return (GetKeyState(virtual_key) & 0x8000) != 0; }
bool toggled(int virtual_key) { return (GetKeyState(virtual_key) & 1) != 0; }

// As they stand with this message: the message's own key included.
Modifiers modifiers_now() {
  constexpr std::array<std::pair<int, std::uint8_t>, 6> keys{{
      {VK_LSHIFT, Modifiers::left_shift},
      {VK_RSHIFT, Modifiers::right_shift},
      {VK_LCONTROL, Modifiers::left_ctrl},
      {VK_RCONTROL, Modifiers::right_ctrl},
      {VK_LMENU, Modifiers::left_alt},
      {VK_RMENU, Modifiers::right_alt},
  }};
  Modifiers mods;
  for (const auto& [key, bit] : keys) {
    if (held(key)) mods.bits = static_cast<std::uint8_t>(mods.bits | bit);
  }
  if (toggled(VK_CAPITAL)) mods.bits = static_cast<std::uint8_t>(mods.bits | Modifiers::caps_lock);
  if (toggled(VK_NUMLOCK)) mods.bits = static_cast<std::uint8_t>(mods.bits | Modifiers::num_lock);
  return mods;
}

bool is_key_message(UINT message) {
  return message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_KEYUP ||
         message == WM_SYSKEYUP;
}

// The scan code sits in bits 16-23 of the key message's l, the prefix in bit 24.
std::optional<KeyEvent> key_event_of(UINT message, LPARAM l) {
  const auto bits = static_cast<std::uint32_t>(l);
  const ScanCode scan{static_cast<std::uint8_t>(bits >> 16 & 0xFF), (bits >> 24 & 1) != 0};
  const std::uint16_t key = usage_of(scan);
  if (key == 0) return std::nullopt;
  const bool pressed = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  return KeyEvent{key, pressed, modifiers_now()};
}

// Keys and characters never reach the system's own handling, so that Alt and F10
// open no menu and nothing beeps; the close button asks to end.
bool program_message(WindowEvents& events, UINT message, LPARAM l) {
  if (is_key_message(message)) {
    if (const std::optional<KeyEvent> event = key_event_of(message, l)) events.key(*event);
    return true;
  }
  if (message == WM_CHAR || message == WM_SYSCHAR) return true;
  if (message == WM_CLOSE) {
    events.close_requested();
    return true;
  }
  return false;
}

class SaverWatch {
 public:
  explicit SaverWatch(WindowEvents& events) : events_(events) {}

  bool message(UINT message, WPARAM w, LPARAM) {
    if (!origin_) origin_ = cursor();  // the first message comes as the window is made
    switch (message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
      case WM_LBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_CLOSE:
        events_.close_requested();
        return true;
      case WM_MOUSEMOVE:
        if (moved_far()) events_.close_requested();
        return true;
      case WM_ACTIVATEAPP:
        if (w == FALSE) events_.close_requested();
        return false;
      case WM_SYSCOMMAND:  // no second saver over this one
        return (w & 0xFFF0) == SC_SCREENSAVE;
      default:
        return is_key_message(message) || message == WM_CHAR || message == WM_SYSCHAR;
    }
  }

 private:
  // Measured on the desktop from where the mouse was as the window appeared: a
  // window over several monitors may get its first move only once the mouse is far.
  bool moved_far() const {
    const POINT at = cursor();
    return std::abs(at.x - origin_->x) > saver_mouse_slack ||
           std::abs(at.y - origin_->y) > saver_mouse_slack;
  }

  static POINT cursor() {
    POINT at{};
    GetCursorPos(&at);
    return at;
  }

  WindowEvents& events_;
  std::optional<POINT> origin_;
};

}  // namespace

Screen::EventHandler message_hook(ScreenKind kind, WindowEvents& events) {
  switch (kind) {
    case ScreenKind::saver:
      return [watch = SaverWatch(events)](UINT message, WPARAM w, LPARAM l) mutable {
        return watch.message(message, w, l);
      };
    case ScreenKind::preview:
      return [](UINT, WPARAM, LPARAM) { return false; };
    case ScreenKind::full_screen:
    case ScreenKind::window:
      break;
  }
  return [&events](UINT message, WPARAM, LPARAM l) { return program_message(events, message, l); };
}

}  // namespace talvo
