/*
 * Sets up one run of the program with the pieces a test controls, and reads back what came of it.
 * The session builds the screen, an optional desktop, the clock's file, a pseudo-terminal and the
 * standard streams, then starts the program on top of them. From there a test moves the clock by
 * rewriting its file, types at the terminal's near end, and compares screenshots, saved output or
 * terminal settings. System calls that fail while this is set up throw, whereas the waits report a
 * timeout through what they return.
 */
#include "talvo_session.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace e2e {
namespace {

// libfaketime's "absolute" form stops the clock at that moment. The date is left alone:
// the program looks only at the time of day.
std::string frozen_moment(const std::string& time_of_day) { return "2024-01-01 " + time_of_day; }

void write_file(const std::filesystem::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // The stream buffers the text, so a full disk may show only at the flush; a failed open also
  // ends up here.
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

FakeClock::FakeClock(std::filesystem::path file, const std::string& time_of_day)
    : file_(std::move(file)) {
  set(time_of_day);
}

void FakeClock::set(const std::string& time_of_day) const {
  write_setting(frozen_moment(time_of_day));
}

// The "@" form starts the clock there and lets it run.
void FakeClock::run_from(const std::string& time_of_day, int speed) const {
  // For "12:34:56" at speed 10 the file holds "@2024-01-01 12:34:56 x10".
  write_setting(fmt::format("@{} x{}", frozen_moment(time_of_day), speed));
}

// Renamed into place, so that libfaketime never reads half a line.
void FakeClock::write_setting(const std::string& setting) const {
  // The new file lies beside the old one because a rename replaces its target in one step only
  // within one file system.
  std::filesystem::path next = file_;
  next += ".next";
  write_file(next, setting + "\n");
  std::filesystem::rename(next, file_);
}

std::vector<std::string> FakeClock::environment() const {
  return {"FAKETIME_TIMESTAMP_FILE=" + file_.string(), "FAKETIME_CACHE_DURATION=1"};
}

Terminal::Terminal()
    : near_end_(checked_fd(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC), "posix_openpt")) {
  if (grantpt(near_end_.get()) != 0 || unlockpt(near_end_.get()) != 0) {
    throw std::system_error(errno, std::generic_category(), "pseudo-terminal");
  }
  char name[128];
  if (ptsname_r(near_end_.get(), name, sizeof name) != 0) {
    throw std::system_error(errno, std::generic_category(), "ptsname");
  }
  // The session's own descriptor for the far end stays open, so the settings can still be read
  // after the program has ended. O_NOCTTY keeps the terminal from becoming the test's controlling
  // one.
  far_end_ = checked_fd(open(name, O_RDWR | O_NOCTTY | O_CLOEXEC), name);
  first_settings_ = settings();
}

void Terminal::type(const std::string& bytes) const {
  // A partial write counts as a failure too.
  if (write(near_end_.get(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    throw std::system_error(errno, std::generic_category(), "typing at the terminal");
  }
}

// The bytes reach the program's side a moment after they are typed; thrown away or
// read, they leave it. Thrown away, the terminal is still the prompt's, which reads
// without echo, so a second key typed just as the first is read does not show.
void Terminal::type_at_prompt(const std::string& bytes) const {
  type(bytes);
  // The result is ignored: a key read between two looks is never seen waiting, which costs the
  // full second and no more.
  eventually([this] { return typed_unread() != 0; }, 1s);
  eventually([this] { return typed_unread() == 0; }, 10s);
  // Settings back at the first ones mean that the prompt took the key and is over, so nothing is
  // typed again.
  if (!same_settings(settings(), first_settings_)) type(bytes);
}

std::size_t Terminal::typed_unread() const {
  int unread = 0;
  if (ioctl(far_end_.get(), FIONREAD, &unread) != 0) {
    throw std::system_error(errno, std::generic_category(), "FIONREAD");
  }
  return static_cast<std::size_t>(unread);
}

std::string Terminal::take_output() const {
  std::string output;
  char buffer[4096];
  for (;;) {
    pollfd ready{near_end_.get(), POLLIN, 0};
    // A timeout of zero makes this a look, not a wait, so the loop ends as soon as the terminal
    // has nothing more to give.
    if (poll(&ready, 1, 0) != 1) return output;
    const ssize_t n = read(near_end_.get(), buffer, sizeof buffer);
    if (n <= 0) return output;
    output.append(buffer, static_cast<std::size_t>(n));
  }
}

pid_t Terminal::foreground_group() const {
  // Asked through the near end, since Linux answers for the far end only to a process that has it
  // as controlling terminal.
  const pid_t group = tcgetpgrp(near_end_.get());
  if (group < 0) throw std::system_error(errno, std::generic_category(), "tcgetpgrp");
  return group;
}

termios Terminal::settings() const {
  termios settings{};
  if (tcgetattr(far_end_.get(), &settings) != 0) {
    throw std::system_error(errno, std::generic_category(), "tcgetattr");
  }
  return settings;
}

// Compares the flags and control characters; line speeds are left out.
bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(std::begin(a.c_cc), std::end(a.c_cc), b.c_cc);
}

// Members are built in the order the class declares them, whatever the order here: the terminal
// comes before the streams that point at it, and the program last. Destruction runs backwards, so
// the program goes before its streams, clock and screen.
TalvoSession::TalvoSession(const SessionOptions& options)
    : screen_(screen_for(options)),
      desktop_(options.desktop ? std::make_optional<Desktop>(*options.desktop, screen_,
                                                             directory_.path() / "home")
                               : std::nullopt),
      clock_(directory_.path() / "faketime", options.time_of_day),
      streams_(open_streams(options.input)),
      talvo_(talvo_command(options), talvo_environment(options), streams_.redirects) {}

VirtualScreen TalvoSession::screen_for(const SessionOptions& options) {
  if (!options.two_monitors) return VirtualScreen(options.width, options.height);
  VirtualScreen screen(VirtualScreen::TwoMonitors{options.width, options.height});
  // The width is that of one monitor: at 800 x 480 the pointer goes to 1200, 240, the middle of
  // the second, which spans 800 to 1599.
  screen.move_pointer(options.width * 3 / 2, options.height / 2);
  return screen;
}

std::vector<std::string> TalvoSession::talvo_command(const SessionOptions& options) {
  std::vector<std::string> command{talvo_program()};
  // nohup replaces itself with the program, so the process id stays the same and signals sent to
  // it reach the program.
  if (options.hang_up_ignored) command.insert(command.begin(), "nohup");
  command.insert(command.end(), options.arguments.begin(), options.arguments.end());
  return command;
}

std::vector<std::string> TalvoSession::talvo_environment(const SessionOptions& options) const {
  std::vector<std::string> environment =
      talvo_base_environment(directory_.path(), clock_.environment());
  environment.push_back(screen_.display_variable());
  if (desktop_) {
    const std::vector<std::string>& client = desktop_->client_environment();
    environment.insert(environment.end(), client.begin(), client.end());
  }
  environment.insert(environment.end(), options.environment.begin(), options.environment.end());
  return environment;
}

TalvoSession::Streams TalvoSession::open_streams(Input input) const {
  Streams streams;
  streams.held.push_back(open_file(directory_.path() / "stderr", O_WRONLY | O_CREAT));
  // Redirects carry bare descriptor numbers; the entries in held own them and must outlive the
  // program's start.
  streams.redirects.push_back({STDERR_FILENO, streams.held.back().get()});
  if (input == Input::terminal) {
    streams.redirects.push_back({STDIN_FILENO, terminal_.far_end()});
    streams.redirects.push_back({STDOUT_FILENO, terminal_.far_end()});
    return streams;
  }
  streams.held.push_back(open_file(directory_.path() / "stdout", O_WRONLY | O_CREAT));
  streams.redirects.push_back({STDOUT_FILENO, streams.held.back().get()});
  if (input == Input::empty_file) {
    streams.held.push_back(open_file(directory_.path() / "stdin", O_RDONLY | O_CREAT));
    streams.redirects.push_back({STDIN_FILENO, streams.held.back().get()});
    return streams;
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  streams.held.emplace_back(ends[0]);
  // While this writing end is open, a read from the pipe blocks; closed, it would give end of
  // file, as the empty file does.
  streams.held.emplace_back(ends[1]);
  streams.redirects.push_back({STDIN_FILENO, ends[0]});
  return streams;
}

bool TalvoSession::picture_appears(Milliseconds timeout) const {
  return eventually(
      [this] {
        if (!screen_.shows_window("talvo")) return false;
        const Picture shot = screen_.screenshot();
        // At 1024 x 768 fewer than 393216 pixels may be lit, so a bare white root does not pass.
        return count_lit(shot) < static_cast<std::size_t>(shot.width() * shot.height() / 2);
      },
      timeout);
}

std::string TalvoSession::end(Milliseconds timeout) {
  // A program still alive at the timeout is described as "running", so a comparison with an exit
  // status fails instead of hanging.
  return describe(talvo_.wait_for_exit(timeout));
}

std::string TalvoSession::standard_output() const {
  // This file is created only when input is not the terminal.
  return read_file(directory_.path() / "stdout");
}

std::string TalvoSession::standard_error() const { return read_file(directory_.path() / "stderr"); }

}  // namespace e2e
