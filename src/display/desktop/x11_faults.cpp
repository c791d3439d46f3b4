// The one place where the display meets Xlib itself, for its error handlers.

#include "display/desktop/x11_faults.hpp"

#include <X11/Xlib.h>
#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <string_view>

namespace talvo::x11 {
namespace {

// Xlib's handlers get no context of the program's, so what they note lives here.
std::atomic<bool> window_destroyed{false};
std::atomic<int> refused_error_code{Success};
std::atomic<int> refused_request_code{0};

std::atomic<void (*)() noexcept> last_words{nullptr};

constexpr int status_after_lost_connection = 1;

// A request on a window (or its drawable) that no longer exists.
bool names_a_gone_window(const XErrorEvent& error) {
  return error.error_code == BadWindow || error.error_code == BadDrawable;
}

int note_refusal(Display*, XErrorEvent* error) {
  if (names_a_gone_window(*error)) {
    window_destroyed.store(true, std::memory_order_relaxed);
  } else if (refused_error_code.load(std::memory_order_relaxed) == Success) {
    refused_request_code.store(error->request_code, std::memory_order_relaxed);
    refused_error_code.store(error->error_code, std::memory_order_relaxed);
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
  const int error_code = refused_error_code.exchange(Success, std::memory_order_relaxed);
  if (error_code == Success) return {};
  return fmt::format("the X server refused a request (error {}, request {})", error_code,
                     refused_request_code.load(std::memory_order_relaxed));
}

void sync(void* display) { XSync(static_cast<Display*>(display), False); }

}  // namespace talvo::x11
