// The one place where the display meets Xlib itself, for its error handlers.

#include "display/desktop/x11_faults.hpp"

#include <X11/Xlib.h>
#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string_view>

namespace talvo::x11 {
namespace {

// Xlib's handlers get no context of the program's, so what they note lives here.
std::atomic<bool> window_destroyed{false};
// The first refusal not yet taken, its error code and request code in one word so
// that a reader never pairs one refusal's code with another's; none is 0 (Success).
std::atomic<std::uint32_t> refusal{0};

constexpr std::uint32_t refusal_word(unsigned char error_code, unsigned char request_code) {
  return std::uint32_t{request_code} << 8 | error_code;
}

std::atomic<void (*)() noexcept> last_words{nullptr};

constexpr int status_after_lost_connection = 1;

// A request on a window (or its drawable) that no longer exists.
bool names_a_gone_window(const XErrorEvent& error) {
  return error.error_code == BadWindow || error.error_code == BadDrawable;
}

int note_refusal(Display*, XErrorEvent* error) {
  if (names_a_gone_window(*error)) {
    window_destroyed.store(true, std::memory_order_relaxed);
  } else {
    std::uint32_t none = 0;
    refusal.compare_exchange_strong(none, refusal_word(error->error_code, error->request_code),
                                    std::memory_order_relaxed);
  }
  return 0;
}

// Xlib would exit by itself once this returns; nothing is left to give back in order.
[[noreturn]] int end_on_lost_connection(Display*) {
  constexpr std::string_view line = "talvo: the connection to the X server was lost\n";
  [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
  if (const auto put_back = last_words.load()) put_back();
  _exit(status_after_lost_connection);
}

}  // namespace

void take_over_error_handling() {
  XSetErrorHandler(note_refusal);
  XSetIOErrorHandler(end_on_lost_connection);
}

void before_lost_connection_ends(void (*put_back)() noexcept) { last_words.store(put_back); }

bool window_gone() { return window_destroyed.load(std::memory_order_relaxed); }

std::string take_refusal() {
  const std::uint32_t taken = refusal.exchange(0, std::memory_order_relaxed);
  if (taken == 0) return {};
  return fmt::format("the X server refused a request (error {}, request {})", taken & 0xFFU,
                     taken >> 8);
}

void sync(void* display) { XSync(static_cast<Display*>(display), False); }

}  // namespace talvo::x11
