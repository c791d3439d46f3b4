#pragma once
// The signals that ask the program to end (interrupt, terminate, hang-up), watched
// rather than handled: they are held back and read from a descriptor, so the
// program ends in its own order at its next look, and no handler runs.

#include <signal.h>

namespace talvo {

class SignalWatch {
 public:
  // Holds back the end signals that the caller did not ignore (those stay ignored)
  // and ignores writes to a closed pipe. Throws
  // std::system_error when the signals cannot be watched.
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // Whether an end signal has come; never waits.
  bool end_requested();

  // Readable once an end signal has come, for waits that must wake for it.
  int descriptor() const { return descriptor_; }

  // Returns after timeout_ms, or sooner when an end signal comes.
  void wait(int timeout_ms) const;

  // Puts the signal mask and the broken-pipe action back as they were; signals
  // that came meanwhile are dropped, not delivered. Later calls do nothing.
  void restore();

 private:
  int descriptor_ = -1;
  sigset_t earlier_mask_{};
  struct sigaction earlier_pipe_action_ {};
};

}  // namespace talvo
