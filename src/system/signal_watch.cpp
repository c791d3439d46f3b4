#include "system/signal_watch.hpp"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace talvo {
namespace {

constexpr int end_signal_numbers[] = {SIGINT, SIGTERM, SIGHUP};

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

}  // namespace

SignalWatch::SignalWatch() {
  const sigset_t watched = end_signals_to_watch();
  // Before any thread starts, so that every thread holds them back too.
  if (sigprocmask(SIG_BLOCK, &watched, &earlier_mask_) != 0) fail("cannot hold signals back");
  descriptor_ = signalfd(-1, &watched, SFD_NONBLOCK | SFD_CLOEXEC);
  if (descriptor_ < 0) {
    sigprocmask(SIG_SETMASK, &earlier_mask_, nullptr);
    fail("cannot watch signals");
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &earlier_pipe_action_);
}

SignalWatch::~SignalWatch() { restore(); }

bool SignalWatch::end_requested() {
  signalfd_siginfo info{};
  return descriptor_ >= 0 && read(descriptor_, &info, sizeof info) == sizeof info;
}

void SignalWatch::wait(int timeout_ms) const {
  pollfd watch{descriptor_, POLLIN, 0};
  poll(&watch, 1, timeout_ms);
}

void SignalWatch::restore() {
  if (descriptor_ < 0) return;
  // Those that came meanwhile are read off, so that letting signals through again
  // does not deliver them.
  while (end_requested()) continue;
  close(descriptor_);
  descriptor_ = -1;
  sigprocmask(SIG_SETMASK, &earlier_mask_, nullptr);
  sigaction(SIGPIPE, &earlier_pipe_action_, nullptr);
}

}  // namespace talvo
