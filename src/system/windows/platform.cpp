#include "system/windows/platform.hpp"

#include <fmt/format.h>
#include <timeapi.h>

#include <string>

#include "figure/arith/unit_settings.hpp"
#include "system/error_report.hpp"
#include "system/windows/window_messages.hpp"

namespace talvo {
namespace {

constexpr int input_wait_ms = 10;
constexpr DWORD idle_wait_ms = 5;
constexpr int exit_after_error = 1;
// Windows sleeps in steps of about 16 ms unless asked for finer ones; the clock's
// timer and the pace need a millisecond.
constexpr UINT timer_resolution_ms = 1;

}  // namespace

Platform::Platform(Frame& frame, const Palette& palette, const ProgramOptions& options,
                   Showing showing, TerminalStreams terminals)
    : PlatformCore(options.pace, terminals.input),
      frame_(frame),
      palette_(palette),
      terminals_(terminals),
      kind_(showing.kind),
      parent_(showing.parent) {
  timeBeginPeriod(timer_resolution_ms);  // until the process ends
}

void Platform::open_screen() {
  if (screen_) return;
  std::string reason;
  screen_ =
      Screen::open(kind_, frame_, palette_, message_hook(kind_, window_events_), reason, parent_);
  unit::keep_settings();  // whatever the system's libraries did to them
  if (!screen_) {
    write_standard_error(fmt::format("talvo: cannot open the screen: {}\n", reason));
    report_error(static_cast<std::int16_t>(RunTimeError::illegal_function_call),
                 place::set_screen_mode);
  }
}

void Platform::end() {
  screen_.reset();
  show_kept_output();
  throw ProgramEnd{exit_status_};
}

void Platform::report_error(std::int16_t number, ErrorPlace where) {
  exit_status_ = exit_after_error;
  show(error_report(number, where));
  if (terminals_.both() && screen_) {
    show(return_prompt);
    pause_before_the_wait();
    await_key_in_keyboard();
    show(after_prompt);
  }
  end();
}

void Platform::end_if_requested() {
  unit::keep_settings();
  if (screen_ && (window_events_.asked_to_close() || screen_->window_lost())) end();
}

// Waits with the window alive; with no window there is nothing to keep up.
KeyString Platform::read_input_key() {
  for (;;) {
    end_if_requested();
    const InputByte input = read_standard_input(screen_ ? input_wait_ms : -1);
    if (input.outcome == InputByte::Outcome::end_of_input) end();
    if (input.outcome == InputByte::Outcome::byte) return KeyString(input.byte);
  }
}

void Platform::show(std::string_view text) {
  write_standard_output(text);
  if (screen_) console_.write(frame_, text);  // shown at the display's next refresh
}

void Platform::rest() { Sleep(idle_wait_ms); }

}  // namespace talvo
