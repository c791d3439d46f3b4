#include "system/desktop/terminal_keys.hpp"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>

namespace talvo {
namespace {

// Those whose default action ends the program; the end signals are left out, as the
// program ends on them in its own order.
constexpr std::array guarded_signals{SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                                     SIGUSR1, SIGSEGV,   SIGUSR2, SIGALRM, SIGSTKFLT, SIGXCPU,
                                     SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,    SIGSYS};
// Those of stopping and going on, and of reading from the background.
constexpr std::array job_signals{SIGTSTP, SIGCONT, SIGTTIN};

// Whose the terminal's settings are: the shell's (free) or the program's (held);
// busy while one thread changes them between the two; stopped from Ctrl+Z till the
// program is continued, so that no thread takes them back before it stops.
enum class Hold { free, busy, held, stopped };

// A signal handler can reach nothing but this: the terminal's settings found when it
// was taken, who holds it now, and the actions replaced, for the length of the change.
// `earlier` is written and read only by a thread that has made `hold` busy, so every
// handler and thread sees it whole.
struct Changed {
  termios earlier{};
  std::atomic<bool> watching = false;  // from begin() to restore()
  std::atomic<Hold> hold = Hold::free;
  std::array<struct sigaction, guarded_signals.size()> earlier_actions{};
  std::array<struct sigaction, job_signals.size()> earlier_job_actions{};
};
Changed changed;
static_assert(std::atomic<Hold>::is_always_lock_free, "a signal handler reads it");

bool hold_moves(Hold from, Hold to) {
  return changed.hold.compare_exchange_strong(from, to, std::memory_order_acq_rel);
}

// While the settings are busy, a handler on the same thread would find them half
// changed, so every signal is held back; on another thread it waits the moment out.
class SignalsHeldBack {
 public:
  SignalsHeldBack() noexcept {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &earlier_);
  }
  ~SignalsHeldBack() { pthread_sigmask(SIG_SETMASK, &earlier_, nullptr); }
  SignalsHeldBack(const SignalsHeldBack&) = delete;
  SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

 private:
  sigset_t earlier_;
};

// A terminal that is not the program's controlling one has no jobs to keep apart.
bool in_foreground() {
  const pid_t group = tcgetpgrp(STDIN_FILENO);
  return group == getpgrp() || (group < 0 && errno == ENOTTY);
}

// Each key handed over at once, unechoed: Ctrl+\, Ctrl+S and Ctrl+Q are keys as in the
// window, not a quit signal and flow control; Ctrl+C and Ctrl+Z keep their signals.
void make_ours(termios& settings) {
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON);
  settings.c_cc[VQUIT] = _POSIX_VDISABLE;
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
}

bool are_ours(const termios& settings) {
  termios ours = settings;
  make_ours(ours);
  return ours.c_lflag == settings.c_lflag && ours.c_iflag == settings.c_iflag &&
         ours.c_cc[VQUIT] == settings.c_cc[VQUIT] && ours.c_cc[VMIN] == settings.c_cc[VMIN] &&
         ours.c_cc[VTIME] == settings.c_cc[VTIME];
}

// Takes the terminal from `from`, free or held. The settings found are noted as the
// shell's unless they are still ours: each time the program comes to the foreground
// the shell may have set them anew, or put back its own while the program was
// stopped by a signal no handler sees (SIGSTOP, SIGTTOU).
void take_hold_from(Hold from) noexcept {
  if (!changed.watching || changed.hold.load(std::memory_order_acquire) != from ||
      !in_foreground()) {
    return;
  }
  const SignalsHeldBack held_back;
  if (!hold_moves(from, Hold::busy)) return;
  termios settings{};
  if (tcgetattr(STDIN_FILENO, &settings) != 0) {
    changed.hold.store(from, std::memory_order_release);
    return;
  }
  if (from == Hold::free || !are_ours(settings)) changed.earlier = settings;
  make_ours(settings);
  tcsetattr(STDIN_FILENO, TCSANOW, &settings);
  changed.hold.store(Hold::held, std::memory_order_release);
}

void take_hold() noexcept { take_hold_from(Hold::free); }

// Puts the shell's settings back if the program holds them, and leaves the terminal
// `after` (free, or stopped). From the background the terminal is the shell's, which
// has put back its own.
void let_go(Hold after = Hold::free) noexcept {
  const SignalsHeldBack held_back;
  for (;;) {  // while another thread has them busy, a moment
    const Hold now = changed.hold.load(std::memory_order_acquire);
    if (now == Hold::held && hold_moves(Hold::held, Hold::busy)) break;
    if (now != Hold::held && now != Hold::busy && hold_moves(now, after)) return;
  }
  if (in_foreground()) tcsetattr(STDIN_FILENO, TCSANOW, &changed.earlier);
  changed.hold.store(after, std::memory_order_release);
}

// SA_RESETHAND has put the default action back, so the signal, raised again, takes
// it once the handler returns.
extern "C" void put_back_and_end(int signal_number) {
  const int error = errno;  // a handler leaves errno as it found it
  let_go();
  static constexpr char end_of_line[] = {'\r', '\n'};
  [[maybe_unused]] const ssize_t ignored = write(STDOUT_FILENO, end_of_line, sizeof end_of_line);
  errno = error;
  raise(signal_number);
}

// Ctrl+Z: the terminal put back, then stopped as by default; once continued, the
// handler goes back in place.
extern "C" void put_back_and_stop(int) {
  const int error = errno;
  let_go(Hold::stopped);
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
  hold_moves(Hold::stopped, Hold::free);
  take_hold();
  errno = error;
}

// Continued, whatever stopped it and whatever the terminal was left as.
extern "C" void take_hold_again(int) {
  const int error = errno;
  take_hold_from(Hold::held);
  take_hold_from(Hold::free);
  errno = error;
}

void set_handler(int signal_number, void (*handler)(int), int flags, struct sigaction& earlier) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, nullptr, &earlier);
  // Those the caller ignores stay ignored.
  if (earlier.sa_handler != SIG_IGN) sigaction(signal_number, &action, nullptr);
}

// A read from the background then fails rather than stop the program.
void guard_signals() {
  for (std::size_t i = 0; i < guarded_signals.size(); ++i) {
    set_handler(guarded_signals[i], put_back_and_end, SA_RESETHAND, changed.earlier_actions[i]);
  }
  set_handler(SIGTSTP, put_back_and_stop, SA_RESTART, changed.earlier_job_actions[0]);
  set_handler(SIGCONT, take_hold_again, SA_RESTART, changed.earlier_job_actions[1]);
  set_handler(SIGTTIN, SIG_IGN, 0, changed.earlier_job_actions[2]);
}

void unguard_signals() {
  for (std::size_t i = 0; i < guarded_signals.size(); ++i) {
    sigaction(guarded_signals[i], &changed.earlier_actions[i], nullptr);
  }
  for (std::size_t i = 0; i < job_signals.size(); ++i) {
    sigaction(job_signals[i], &changed.earlier_job_actions[i], nullptr);
  }
}

}  // namespace

void TerminalKeys::begin() {
  if (changed.watching || isatty(STDIN_FILENO) != 1) return;
  changed.watching = true;
  guard_signals();
  take_hold();
}

int TerminalKeys::read_typed(std::uint8_t* bytes, int size) {
  if (!changed.watching) return 0;
  if (!in_foreground()) {
    hold_moves(Hold::held, Hold::free);  // the shell has the terminal, with its own settings
    return 0;
  }
  take_hold();
  if (changed.hold.load(std::memory_order_acquire) != Hold::held) return 0;
  // The settings may not be ours for a moment (the shell's, after a stop no handler
  // saw), and then a read would wait for a whole line.
  pollfd waiting{STDIN_FILENO, POLLIN, 0};
  if (poll(&waiting, 1, 0) != 1 || (waiting.revents & POLLIN) == 0) return 0;
  const ssize_t got = read(STDIN_FILENO, bytes, static_cast<std::size_t>(size));
  return got > 0 ? static_cast<int>(got) : 0;
}

int TerminalKeys::descriptor_while_held() {
  return changed.hold.load(std::memory_order_acquire) == Hold::held ? STDIN_FILENO : -1;
}

void TerminalKeys::discard_typed() const {
  if (changed.hold.load(std::memory_order_acquire) == Hold::held) tcflush(STDIN_FILENO, TCIFLUSH);
}

void TerminalKeys::restore() {
  if (!changed.watching) return;
  changed.watching = false;
  let_go();
  unguard_signals();
}

void put_terminal_back() noexcept { let_go(); }

}  // namespace talvo
