// The desktop's screen over SDL: its display thread started and its opening waited
// for. Every SDL video call is made on that thread (sdl_display_thread.hpp tells where
// each part of its work is); the program's thread only starts it and stops it.

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "display/desktop/screen.hpp"
#include "display/desktop/sdl_display_thread.hpp"
#include "display/desktop/x11_faults.hpp"
#include "display/display_thread.hpp"
#include "time/desktop/elapsed_time.hpp"

namespace talvo {
namespace {

// A window system that has not opened the window by then is taken to be hung.
constexpr std::chrono::milliseconds answer_limit{5000};

// Set once, when a display thread is left inside Xlib; read as the program ends.
std::atomic<bool> given_up{false};

// Without a session bus, SDL's search for an input method would have the bus library
// launch one for the program, which reads no text; an address of no known transport
// fails at once instead.
void keep_off_a_session_bus_never_running() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr) return;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && access((std::string(runtime) + "/bus").c_str(), F_OK) == 0) return;
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

// Keys are read by their codes, never as text: the input method's compose table,
// which Xlib and xkbcommon would parse as the window system starts, is one of the
// program's own with no sequences. xkbcommon cannot read an empty file (nor
// /dev/null), so it holds a comment; it lives in memory, open as long as the program
// runs, so that no file need be installed. Without it the locale's table serves, only
// more slowly.
void leave_the_compose_table_empty() {
  constexpr std::string_view no_sequences = "# keys are read by their codes\n";
  const int table = memfd_create("talvo-compose", MFD_CLOEXEC);
  if (table < 0) return;
  if (write(table, no_sequences.data(), no_sequences.size()) !=
      static_cast<ssize_t>(no_sequences.size())) {
    close(table);
    return;
  }
  setenv("XCOMPOSEFILE", ("/proc/self/fd/" + std::to_string(table)).c_str(), 1);
}

}  // namespace

Screen::DisplayThread::DisplayThread(ScreenKind screen_kind, std::uint64_t saver_x_window,
                                     const Frame& shown_frame, const Palette& shown_palette,
                                     EventHandler pump)
    : kind(screen_kind),
      saver_window(saver_x_window),
      pump_events(std::move(pump)),
      stop_descriptor(eventfd(0, EFD_CLOEXEC)),
      opened_descriptor(eventfd(0, EFD_CLOEXEC)),
      on_screen(shown_frame, shown_palette) {}

Screen::DisplayThread::~DisplayThread() {
  if (thread.joinable()) {
    eventfd_write(stop_descriptor, 1);
    thread.join();
  }
  if (stop_descriptor >= 0) close(stop_descriptor);
  if (opened_descriptor >= 0) close(opened_descriptor);
}

void Screen::DisplayThread::run() {
  const bool opened = open_window();
  const bool showing = opening.decide(opened, std::move(reason));
  eventfd_write(opened_descriptor, 1);
  if (showing) refresh_until_stopped();
  close_window();
}

// Waits for the opening, but no longer than `limit`: a relative wait that no faked
// clock can stretch, where the opening's own wait would read the clock.
void Screen::DisplayThread::wait_for_the_opening(std::chrono::milliseconds limit) const {
  pollfd watch{opened_descriptor, POLLIN, 0};
  const auto limit_ns = static_cast<std::uint64_t>(std::chrono::nanoseconds(limit).count());
  while (wait_for_ready(&watch, 1, limit_ns) < 0 && errno == EINTR) {
  }
}

static_assert(PlatformScreen<Screen>);

std::optional<Screen> Screen::open(ScreenKind kind, const Frame& frame, const Palette& palette,
                                   EventHandler pump_events, std::string& reason,
                                   HostWindow saver_window) {
  auto display_thread =
      std::make_unique<DisplayThread>(kind, saver_window, frame, palette, std::move(pump_events));
  if (display_thread->stop_descriptor < 0 || display_thread->opened_descriptor < 0) {
    reason = std::string("cannot start the display thread: ") + std::strerror(errno);
    return std::nullopt;
  }
  if (!start_display_thread(*display_thread, reason)) return std::nullopt;
  display_thread->wait_for_the_opening(answer_limit);
  switch (display_thread->opening.outcome(reason)) {
    case WindowOpening::Outcome::open:
      return Screen(std::move(display_thread));
    case WindowOpening::Outcome::failed:
      return std::nullopt;
    case WindowOpening::Outcome::undecided:
      break;
  }
  // The thread is stuck inside the window system's library, with its state; the
  // program ends soon after, which takes both away.
  display_thread->thread.detach();
  given_up.store(true, std::memory_order_relaxed);
  static_cast<void>(display_thread.release());
  reason = "the window system did not answer within " +
           std::to_string(answer_limit.count() / 1000) + " s";
  return std::nullopt;
}

Screen::Screen(std::unique_ptr<DisplayThread> display_thread)
    : display_thread_(std::move(display_thread)) {}
Screen::Screen(Screen&&) noexcept = default;
Screen& Screen::operator=(Screen&&) noexcept = default;
Screen::~Screen() = default;

void Screen::before_threads_start() {
  keep_off_a_session_bus_never_running();
  leave_the_compose_table_empty();
}

void Screen::before_abrupt_end(void (*put_back)() noexcept) {
  x11::before_lost_connection_ends(put_back);
}

bool Screen::display_thread_given_up() { return given_up.load(std::memory_order_relaxed); }

bool Screen::window_lost() const { return x11::window_gone(); }

std::uint64_t Screen::presents_begun() const { return display_thread_->presents.begun(); }
std::uint64_t Screen::presents_done() const { return display_thread_->presents.done(); }
std::uint64_t Screen::last_present_ns() const { return display_thread_->presents.last_ns(); }
std::uint64_t Screen::refresh_period_ns() const {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(display_thread_->period).count());
}

}  // namespace talvo
