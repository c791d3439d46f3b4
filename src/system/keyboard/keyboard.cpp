#include "system/keyboard/keyboard.hpp"

#include <span>

#include "system/keyboard/keyboard_bios.hpp"
#include "system/keyboard/terminal_sequences.hpp"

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
  constexpr std::uint8_t escape = 27;
  if (!escape_open_) {
    if (character == escape) {
      escape_open_ = true;
    } else {
      push_typed(character);
    }
    return;
  }
  const bool may_begin = sequence_size_ > 0 || character == '[' || character == 'O';
  if (character == escape || !may_begin) {
    on_typing_paused();
    on_typed(character);
    return;
  }
  sequence_[sequence_size_++] = character;
  const std::span typed(sequence_.data(), sequence_size_);
  if (sequence_complete(typed)) {
    deliver_sequence();
  } else if (sequence_size_ == sequence_.size()) {
    on_typing_paused();
  }
}

void Keyboard::on_typing_paused() {
  if (!escape_open_) return;
  escape_open_ = false;
  push_typed(27);
  for (std::size_t i = 0; i < sequence_size_; ++i) push_typed(sequence_[i]);
  sequence_size_ = 0;
}

void Keyboard::push_typed(std::uint8_t character) {
  constexpr std::uint8_t ctrl_2_scan = 3;
  buffer_.push(Keystroke{character, character == 0 ? ctrl_2_scan : std::uint8_t{0}});
}

void Keyboard::deliver_sequence() {
  const auto key = key_of_sequence(std::span(sequence_.data(), sequence_size_));
  escape_open_ = false;
  sequence_size_ = 0;
  if (!key) return;
  if (const auto keystroke = translate_press(key->usage, key->mods)) buffer_.push(*keystroke);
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
