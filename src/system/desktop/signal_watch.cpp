#include "system/desktop/signal_watch.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "system/desktop/standard_streams.hpp"
#include "system/desktop/terminal_keys.hpp"
#include "time/desktop/elapsed_time.hpp"

namespace talvo {
namespace {

constexpr int end_signal_numbers[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int status_after_last_resort = 1;

bool ignored_by_caller(int signal_number) {
  struct sigaction action {};
  return sigaction(signal_number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

// A held-back signal is kept for the descriptor even when its action is to ignore it.
sigset_t end_signals_to_watch() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : end_signal_numbers) {
    if (!ignored_by_caller(signal_number)) sigaddset(&set, signal_number);
  }
  return set;
}

[[noreturn]] void fail(const char* what) {
  throw std::system_error(errno, std::generic_category(), what);
}

void close_if_open(int& descriptor) {
  if (descriptor >= 0) close(descriptor);
  descriptor = -1;
}

// Waits for `descriptor` to become readable, for `timeout_ns` at most; false when
// the time ran out or a signal cut the wait short.
bool becomes_readable(int descriptor, std::uint64_t timeout_ns) {
  pollfd watch{descriptor, POLLIN, 0};
  return wait_for_ready(&watch, 1, timeout_ns) == 1;
}

// As becomes_readable, but a wait cut short goes on till the whole time has passed.
// The watch holds every signal back, so nothing interrupts it.
bool becomes_readable_within(int descriptor, std::uint64_t timeout_ns) {
  const std::uint64_t deadline = elapsed_ns() + timeout_ns;
  for (std::uint64_t now = elapsed_ns(); now < deadline; now = elapsed_ns()) {
    if (becomes_readable(descriptor, deadline - now)) return true;
  }
  return false;
}

// The program is held up where it cannot look at the signal: nothing it holds can
// be given back in order, and the window system takes the window away with the
// connection. Only the terminal, which a prompt may have changed, is put back.
[[noreturn]] void end_at_once() {
  put_terminal_back();
  write_standard_error(
      "talvo: ended at once: no ordered end was possible after the end signal (the window "
      "system or an output is not answering)\n");
  _exit(status_after_last_resort);
}

}  // namespace

SignalWatch::SignalWatch() : watched_(end_signals_to_watch()) {
  // Before any thread starts, so that every thread holds them back too.
  if (sigprocmask(SIG_BLOCK, &watched_, &earlier_mask_) != 0) fail("cannot hold signals back");
  holding_ = true;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &earlier_pipe_action_);
  signals_ = signalfd(-1, &watched_, SFD_CLOEXEC);
  woken_ = eventfd(0, EFD_CLOEXEC);
  stopped_ = eventfd(0, EFD_CLOEXEC);
  if (signals_ < 0 || woken_ < 0 || stopped_ < 0) {
    const int error = errno;
    restore();
    errno = error;
    fail("cannot watch signals");
  }
  try {
    watcher_ = std::thread([this] { watch(); });
  } catch (const std::system_error& failure) {
    restore();
    throw std::system_error(failure.code(), "cannot watch signals");
  }
}

SignalWatch::~SignalWatch() { restore(); }

// Every signal is held back here, so that the handlers a prompt installs run on the
// program's thread and never cut the watch's waits short.
void SignalWatch::watch() {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  std::array<pollfd, 2> watch{pollfd{signals_, POLLIN, 0}, pollfd{stopped_, POLLIN, 0}};
  while (poll(watch.data(), watch.size(), -1) < 1) continue;
  if (watch[1].revents != 0) return;
  requested_.store(true, std::memory_order_relaxed);
  eventfd_write(woken_, 1);
  if (!becomes_readable_within(stopped_, std::uint64_t{ordered_end_ms} * 1'000'000)) {
    end_at_once();
  }
}

void SignalWatch::wait(int timeout_ms) const { becomes_readable(woken_, ns_of_ms(timeout_ms)); }

void SignalWatch::restore() {
  if (!holding_) return;
  holding_ = false;
  if (watcher_.joinable()) {
    eventfd_write(stopped_, 1);
    watcher_.join();
  }
  sigaction(SIGPIPE, &earlier_pipe_action_, nullptr);
  // Those that came meanwhile are read off, so that letting signals through again
  // does not deliver them.
  signalfd_siginfo info{};
  while (signals_ >= 0 && becomes_readable(signals_, 0)) {
    if (read(signals_, &info, sizeof info) != sizeof info) break;
  }
  close_if_open(signals_);
  close_if_open(woken_);
  close_if_open(stopped_);
  sigprocmask(SIG_SETMASK, &earlier_mask_, nullptr);
}

}  // namespace talvo
