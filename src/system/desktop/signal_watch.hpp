#pragma once
// The signals that ask the program to end (interrupt, terminate, hang-up), watched
// rather than handled: they are held back and read by a thread of their own, so the
// program ends in its own order at its next look, and no handler runs. When it
// cannot look (held up in the window system, say), the watch ends it at once.

#include <signal.h>

#include <atomic>
#include <thread>

namespace talvo {

class SignalWatch {
 public:
  // How long after an end signal an ordered end may take before the watch ends the
  // program itself: status 1, a line on standard error, the terminal put back.
  static constexpr int ordered_end_ms = 700;

  // Holds back the end signals that the caller did not ignore (those stay ignored),
  // ignores writes to a closed pipe and starts the watch. Throws std::system_error
  // when the signals cannot be watched.
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Whether an end signal has come; never waits.
  bool end_requested() const { return requested_.load(std::memory_order_relaxed); }

  // Readable once an end signal has come, for waits that must wake for it.
  int descriptor() const { return woken_; }

  // Returns after timeout_ms, or sooner when an end signal comes.
  void wait(int timeout_ms) const;

  // Stops the watch and puts the signal mask and the broken-pipe action back as they
  // were; signals that came meanwhile are dropped, not delivered. Later calls do nothing.
  void restore();

 private:
  void watch();

  bool holding_ = false;
  sigset_t watched_{};
  sigset_t earlier_mask_{};
  struct sigaction earlier_pipe_action_ {};
  int signals_ = -1;  // the held-back signals, read by the watch
  int woken_ = -1;    // readable once one has come
  int stopped_ = -1;  // readable once the watch is to stop
  std::atomic<bool> requested_ = false;
  std::thread watcher_;
};

}  // namespace talvo
