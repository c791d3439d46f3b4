#include "system/windows/platform.hpp"

#include <fmt/format.h>
#include <timeapi.h>

#include <string>

#include "figure/arith/unit_settings.hpp"
#include "system/error_report.hpp"
#include "system/monotonic_clock.hpp"
#include "system/windows/window_messages.hpp"

namespace talvo {
namespace {

constexpr int input_wait_ms = 10;
constexpr DWORD idle_wait_ms = 5;
constexpr std::uint64_t pause_before_key_wait_ns = 200'000'000;
constexpr int exit_after_error = 1;
// Windows sleeps in steps of about 16 ms unless asked for finer ones; the clock's
// timer and the pace need a millisecond.
constexpr UINT timer_resolution_ms = 1;

}  // namespace

Platform::Platform(Frame& frame, const Palette& palette, const ProgramOptions& options,
                   Showing showing, TerminalStreams terminals)
    : frame_(frame),
      palette_(palette),
      terminals_(terminals),
      kind_(showing.kind),
      parent_(showing.parent) {
  timeBeginPeriod(timer_resolution_ms);  // until the process ends
  if (options.pace) paced_polls_.set_pace(*options.pace);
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
    const std::uint64_t start = monotonic_ns();
    idle_until([start](std::uint64_t now) { return now - start >= pause_before_key_wait_ns; });
    keyboard_.discard_waiting();  // keys typed before the prompt could be read do not count
    idle_until([this](std::uint64_t) { return keyboard_.has_waiting(); });
    show(after_prompt);
  }
  end();
}

void Platform::wait_for_the_next_batch() {
  const std::optional<std::uint64_t> until = paced_polls_.next_batch(monotonic_ns());
  if (!until) return;
  idle_until([this, until](std::uint64_t now) { return now >= *until || keyboard_.has_waiting(); });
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

template <class Done>
void Platform::idle_until(Done done) {
  for (;;) {
    end_if_requested();
    if (done(monotonic_ns())) return;
    Sleep(idle_wait_ms);
  }
}

}  // namespace talvo
