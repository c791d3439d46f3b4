#include "system/desktop/platform.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "figure/arith/unit_settings.hpp"
#include "system/desktop/address_space.hpp"
#include "system/error_report.hpp"
#include "system/window_events.hpp"

namespace talvo {
namespace {

constexpr int input_wait_ms = 10;
constexpr int exit_after_error = 1;

// Short of this much address space, the window system's libraries fail their own
// allocations in ways that crash rather than report.
constexpr std::uint64_t address_space_for_a_window = 64U << 20;

bool room_for_a_window(std::string& reason) {
  const std::optional<std::uint64_t> left = address_space_left();
  if (!left || *left >= address_space_for_a_window) return true;
  reason = fmt::format("the limit on address space leaves {} MiB, and a window needs {} MiB",
                       *left >> 20, address_space_for_a_window >> 20);
  return false;
}

// A screen saver draws gently unless told otherwise: it must rest while it runs.
constexpr std::uint64_t saver_default_pace = 5000;

std::optional<std::uint64_t> pace_of(const ProgramOptions& options) {
  if (options.pace || !options.saver_window) return options.pace;
  return saver_default_pace;
}

ScreenKind screen_kind_of(const ProgramOptions& options) {
  if (options.saver_window) return ScreenKind::saver;
  return options.window ? ScreenKind::window : ScreenKind::full_screen;
}

}  // namespace

Platform::Platform(Frame& frame, const Palette& palette, const ProgramOptions& options,
                   SignalWatch& signals, TerminalStreams terminals)
    : PlatformCore(pace_of(options), terminals.input),
      frame_(frame),
      palette_(palette),
      signals_(signals),
      terminals_(terminals),
      kind_(screen_kind_of(options)),
      saver_window_(options.saver_window.value_or(0)),
      console_keys_(kind_ != ScreenKind::saver) {}

void Platform::open_screen() {
  if (screen_) return;
  keep_signals_from_window_system();
  // A screen saver hears no keys; everyone else's terminal is a keyboard too, from
  // before the window maps.
  if (kind_ != ScreenKind::saver) terminal_keys_.begin();
  Screen::before_abrupt_end(put_terminal_back);
  std::string reason;
  if (room_for_a_window(reason)) {
    screen_ = Screen::open(
        kind_, frame_, palette_, [this] { return take_events(); }, reason, saver_window_);
  }
  unit::keep_settings();  // whatever the window system's libraries did to them
  if (!screen_) {
    write_standard_error(fmt::format("talvo: cannot open the screen: {}\n", reason));
    report_error(static_cast<std::int16_t>(RunTimeError::illegal_function_call),
                 place::set_screen_mode);
  }
}

void Platform::end() {
  // An end signal at the prompt ends the prompt's line as a key would have.
  if (prompt_open_) write_standard_output(after_prompt);
  // The window system goes with the screen, and the display thread that reads the
  // terminal with them.
  screen_.reset();
  terminal_keys_.restore();
  signals_.restore();
  std::fflush(stdout);
  throw ProgramEnd{exit_status_, Screen::display_thread_given_up()};
}

void Platform::report_error(std::int16_t number, ErrorPlace where) {
  exit_status_ = exit_after_error;
  show(error_report(number, where));
  if (terminals_.both()) {
    show(return_prompt);
    prompt_open_ = true;
    await_keystroke();
    prompt_open_ = false;
    show(after_prompt);
  }
  end();
}

void Platform::end_if_requested() {
  unit::keep_settings();
  if (signals_.end_requested() || window_events_.asked_to_close() ||
      (screen_ && screen_->window_lost())) {
    end();
  }
}

void Platform::type(const KeyEvent& event) {
  if (screen_) {
    typed_by_program_.push(event);
  } else {
    keyboard_.on_event(event);
  }
}

// On the display thread, the keyboard's one typist: what a tool typed, the window's
// events, then what was typed at the terminal, whose sequences come whole, so that a
// lone ESC is the Esc key. The terminal held is worth waking for.
int Platform::take_events() {
  while (const auto event = typed_by_program_.pop()) keyboard_.on_event(*event);
  pump_window_events(window_events_);
  if (!console_keys_) return -1;
  terminal_keys_.take_typed([this](std::uint8_t c) { keyboard_.on_typed(c); });
  keyboard_.on_typing_paused();
  return TerminalKeys::descriptor_while_held();
}

KeyString Platform::read_input_key() {
  const InputByte input = next_input_byte();
  if (input.outcome == InputByte::Outcome::end_of_input) end();
  return KeyString(input.byte);
}

// Waits with the window alive; with no window there is nothing to keep up.
InputByte Platform::next_input_byte() {
  const int timeout_ms = screen_ ? input_wait_ms : -1;
  for (;;) {
    end_if_requested();
    const InputByte input = read_standard_input(timeout_ms, signals_.descriptor());
    if (input.outcome != InputByte::Outcome::nothing_yet) return input;
  }
}

void Platform::show(std::string_view text) {
  write_standard_output(text);
  if (!screen_) return;
  console_.write(frame_, text);  // shown at the display's next refresh
}

// Keys typed before the prompt could be read do not count.
void Platform::await_keystroke() {
  if (!screen_) terminal_keys_.begin();
  pause_before_the_wait();
  terminal_keys_.discard_typed();
  if (screen_) {
    await_key_in_keyboard();
  } else {
    next_input_byte();
    terminal_keys_.restore();
  }
}

void Platform::rest() const { signals_.wait(input_wait_ms); }

}  // namespace talvo
