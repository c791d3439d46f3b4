#include "system/keyboard/keyboard.hpp"

#include "system/keyboard/keyboard_bios.hpp"

namespace talvo {
namespace {

bool is_alt_key(std::uint16_t usage) {
  return usage == usage::left_alt || usage == usage::right_alt;
}

}  // namespace

void Keyboard::on_event(const KeyEvent& event) {
  if (!event.pressed) {
    if (is_alt_key(event.usage) && !event.mods.alt()) deliver_composed();
    return;
  }
  if (event.mods.alt()) {
    if (const auto digit = keypad_digit(event.usage)) {
      compose(*digit);
      return;
    }
  }
  if (const auto key = translate_press(event.usage, event.mods)) {
    // Another key breaks off a code half typed; presses that store nothing (Alt repeating
    // while held) leave it be.
    composed_ = 0;
    buffer_.push(*key);
  }
}

void Keyboard::on_typed(std::uint8_t character) {
  constexpr std::uint8_t ctrl_2_scan = 3;
  buffer_.push(Keystroke{character, character == 0 ? ctrl_2_scan : std::uint8_t{0}});
}

// The code is kept modulo 256, as a byte that overflows.
void Keyboard::compose(std::uint8_t digit) {
  composed_ = static_cast<std::uint8_t>(composed_ * 10 + digit);
}

// A composed code comes with scan code 0 once Alt is let go; code 0 means nothing was typed.
void Keyboard::deliver_composed() {
  if (composed_ != 0) buffer_.push(Keystroke{composed_, 0});
  composed_ = 0;
}

}  // namespace talvo
