#include "system/desktop/terminal_keys.hpp"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstddef>

namespace talvo {
namespace {

// Those whose default action ends the program; the end signals are left out, as the
// program ends on them in its own order.
constexpr std::array guarded_signals{SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                                     SIGUSR1, SIGSEGV,   SIGUSR2, SIGALRM, SIGSTKFLT, SIGXCPU,
                                     SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,    SIGSYS};

// A signal handler can reach nothing but this: the one terminal's settings before
// the change, and the actions the guard replaced, for the length of the change.
struct Changed {
  termios earlier{};
  std::array<struct sigaction, guarded_signals.size()> earlier_actions{};
  std::atomic<bool> active = false;
};
Changed changed;

// SA_RESETHAND has put the default action back, so the signal, raised again, takes
// it once the handler returns.
extern "C" void put_back_and_end(int signal_number) {
  put_terminal_back();
  static constexpr char end_of_line[] = {'\r', '\n'};
  [[maybe_unused]] const ssize_t ignored = write(STDOUT_FILENO, end_of_line, sizeof end_of_line);
  raise(signal_number);
}

// Those the caller ignores stay ignored.
void guard_signals() {
  struct sigaction guard {};
  guard.sa_handler = put_back_and_end;
  guard.sa_flags = SA_RESETHAND;
  sigemptyset(&guard.sa_mask);
  for (std::size_t i = 0; i < guarded_signals.size(); ++i) {
    struct sigaction& earlier = changed.earlier_actions[i];
    sigaction(guarded_signals[i], nullptr, &earlier);
    if (earlier.sa_handler != SIG_IGN) sigaction(guarded_signals[i], &guard, nullptr);
  }
}

void unguard_signals() {
  for (std::size_t i = 0; i < guarded_signals.size(); ++i) {
    sigaction(guarded_signals[i], &changed.earlier_actions[i], nullptr);
  }
}

}  // namespace

void TerminalKeys::begin() {
  if (changed.active || tcgetattr(STDIN_FILENO, &changed.earlier) != 0) return;
  termios settings = changed.earlier;
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  changed.active = true;
  guard_signals();
  tcsetattr(STDIN_FILENO, TCSANOW, &settings);
}

void TerminalKeys::discard_typed() const {
  if (changed.active) tcflush(STDIN_FILENO, TCIFLUSH);
}

void TerminalKeys::restore() {
  if (!changed.active) return;
  put_terminal_back();
  changed.active = false;
  unguard_signals();
}

void put_terminal_back() noexcept {
  if (changed.active) tcsetattr(STDIN_FILENO, TCSANOW, &changed.earlier);
}

}  // namespace talvo
