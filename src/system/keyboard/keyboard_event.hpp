#pragma once
// Key events as the platform adapter hands them over: the physical key, up or down, and
// the modifier state. Nothing here depends on the platform that produced them.

#include <cstdint>

namespace talvo {

// USB HID usage IDs (keyboard page) of the keys the translation knows.
namespace usage {
enum : std::uint16_t {
  a = 0x04,  // b..z follow in alphabetical order up to 0x1d
  z = 0x1d,
  digit_1 = 0x1e,  // 2..9 follow, then 0
  digit_0 = 0x27,
  enter = 0x28,
  escape = 0x29,
  backspace = 0x2a,
  tab = 0x2b,
  space = 0x2c,
  minus = 0x2d,
  equals = 0x2e,
  left_bracket = 0x2f,
  right_bracket = 0x30,
  backslash = 0x31,
  non_us_hash = 0x32,  // the ISO key beside Enter, where US boards have backslash
  semicolon = 0x33,
  apostrophe = 0x34,
  grave = 0x35,
  comma = 0x36,
  period = 0x37,
  slash = 0x38,
  caps_lock = 0x39,
  f1 = 0x3a,  // F2..F12 follow
  f12 = 0x45,
  print_screen = 0x46,
  scroll_lock = 0x47,
  pause = 0x48,
  insert = 0x49,
  home = 0x4a,
  page_up = 0x4b,
  delete_ = 0x4c,
  end = 0x4d,
  page_down = 0x4e,
  right = 0x4f,
  left = 0x50,
  down = 0x51,
  up = 0x52,
  num_lock = 0x53,
  kp_divide = 0x54,
  kp_multiply = 0x55,
  kp_minus = 0x56,
  kp_plus = 0x57,
  kp_enter = 0x58,
  kp_1 = 0x59,  // kp_2..kp_9 follow
  kp_9 = 0x61,
  kp_0 = 0x62,
  kp_period = 0x63,
  non_us_backslash = 0x64,  // the 102nd key, left of Z on ISO boards
  left_ctrl = 0xe0,
  left_shift = 0xe1,
  left_alt = 0xe2,
  left_gui = 0xe3,
  right_ctrl = 0xe4,
  right_shift = 0xe5,
  right_alt = 0xe6,
  right_gui = 0xe7,
};
}  // namespace usage

// Which modifier keys are held and which locks are on, as they stand after the event.
struct Modifiers {
  static constexpr std::uint8_t left_shift = 1U << 0;
  static constexpr std::uint8_t right_shift = 1U << 1;
  static constexpr std::uint8_t left_ctrl = 1U << 2;
  static constexpr std::uint8_t right_ctrl = 1U << 3;
  static constexpr std::uint8_t left_alt = 1U << 4;
  static constexpr std::uint8_t right_alt = 1U << 5;
  static constexpr std::uint8_t caps_lock = 1U << 6;
  static constexpr std::uint8_t num_lock = 1U << 7;

  std::uint8_t bits = 0;

  constexpr bool shift() const { return (bits & (left_shift | right_shift)) != 0; }
  constexpr bool ctrl() const { return (bits & (left_ctrl | right_ctrl)) != 0; }
  constexpr bool alt() const { return (bits & (left_alt | right_alt)) != 0; }
  constexpr bool caps_lock_on() const { return (bits & caps_lock) != 0; }
  constexpr bool num_lock_on() const { return (bits & num_lock) != 0; }
};

// One press (auto-repeats included) or release of a physical key.
struct KeyEvent {
  std::uint16_t usage;
  bool pressed;
  Modifiers mods;
};

}  // namespace talvo
