#pragma once
// How a platform ends the program: by unwinding to main, so that the services, the
// clock's timer among them, are gone before the process exits.

namespace talvo {

// Thrown once the program has ended and put everything back, for main to return
// `status` after the services are gone.
struct ProgramEnd {
  int status;
  // A platform thread is stuck inside a library: main ends the process at once,
  // without the libraries' exit-time teardown.
  bool without_teardown = false;
};

}  // namespace talvo
