#pragma once
// One run of the program under test: its own X server, a frozen time of day that the
// test moves on, and the standard streams the case calls for. Everything it starts is
// ended when it goes, even when the test fails.

#include <termios.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "desktop.hpp"
#include "support/process.hpp"
#include "support/programs.hpp"
#include "virtual_screen.hpp"

namespace e2e {

using namespace talvo::testing;

// The time of day the program sees, frozen at a whole second ("HH:MM:SS") until the
// test sets another. libfaketime reads it from a file that it looks at again every
// second. Every clock is faked, the monotonic one included, as a user's faketime does.
class FakeClock {
 public:
  FakeClock(std::filesystem::path file, const std::string& time_of_day);
  void set(const std::string& time_of_day) const;
  // From now on the clock runs from that time of day, `speed` times as fast as the
  // real one.
  void run_from(const std::string& time_of_day, int speed) const;
  std::vector<std::string> environment() const;

  // How long the program may go on seeing the time set before.
  static constexpr Milliseconds settle_time = 2500ms;

 private:
  void write_setting(const std::string& setting) const;

  std::filesystem::path file_;
};

// A pseudo-terminal whose far end the program gets as standard input and output.
class Terminal {
 public:
  Terminal();
  int far_end() const { return far_end_.get(); }
  termios settings() const;
  // As they were before any program was given the terminal.
  const termios& first_settings() const { return first_settings_; }
  // The process group in the terminal's foreground, as its shell set it.
  pid_t foreground_group() const;
  // What has been written to the terminal since the last call, without waiting.
  std::string take_output() const;
  // Bytes as if typed at the terminal.
  void type(const std::string& bytes) const;
  // Bytes typed as a key for the error prompt, which throws away what is typed in a
  // pause before it reads a key: typed again when the first went into that pause.
  void type_at_prompt(const std::string& bytes) const;

 private:
  std::size_t typed_unread() const;

  UniqueFd near_end_, far_end_;
  termios first_settings_;
};

bool same_settings(const termios& a, const termios& b);

enum class Input { terminal, silent_pipe, empty_file };

struct SessionOptions {
  int width = 1024;
  int height = 768;
  std::string time_of_day = "12:34:56";
  // Standard output is the terminal too when standard input is; otherwise a file.
  Input input = Input::terminal;
  // Started as nohup starts it: with hang-ups ignored.
  bool hang_up_ignored = false;
  // Given to the program after its name, and added to its environment.
  std::vector<std::string> arguments = {};
  std::vector<std::string> environment = {};
  // A window manager and its panel, up before the program starts.
  std::optional<WindowManager> desktop = std::nullopt;
  // Two monitors of width x height side by side, the pointer on the second as the
  // program starts.
  bool two_monitors = false;
};

class TalvoSession {
 public:
  explicit TalvoSession(const SessionOptions& options = {});

  const VirtualScreen& screen() const { return screen_; }
  // The desktop the options asked for; only then.
  const Desktop& desktop() const { return *desktop_; }
  const FakeClock& clock() const { return clock_; }
  const Terminal& terminal() const { return terminal_; }
  ChildProcess& talvo() { return talvo_; }

  // Waits until the program's window, titled "talvo", shows its picture over the white
  // root: more than half of the screen black. Only then is it sure to take keys:
  // typed before its window is mapped and raised, they reach no window of it.
  bool picture_appears(Milliseconds timeout = 20s) const;
  // Waits until the program has ended and says how: see describe().
  std::string end(Milliseconds timeout = 10s);
  // The screenshot that first satisfies `wanted`, or the last one taken in the time.
  template <class Condition>
  Picture picture_when(Condition wanted, Milliseconds timeout = 15s) const;

  std::string standard_output() const;  // when it is not the terminal
  std::string standard_error() const;

 private:
  // The program's descriptors 0-2, and those the session holds open for it (the
  // silent pipe's end that is never written).
  struct Streams {
    std::vector<Redirect> redirects;
    std::vector<UniqueFd> held;
  };
  Streams open_streams(Input input) const;
  std::vector<std::string> talvo_environment(const SessionOptions& options) const;
  static std::vector<std::string> talvo_command(const SessionOptions& options);
  static VirtualScreen screen_for(const SessionOptions& options);

  TemporaryDirectory directory_;
  VirtualScreen screen_;
  std::optional<Desktop> desktop_;
  FakeClock clock_;
  Terminal terminal_;
  Streams streams_;
  ChildProcess talvo_;
};

template <class Condition>
Picture TalvoSession::picture_when(Condition wanted, Milliseconds timeout) const {
  std::optional<Picture> last;
  eventually(
      [&] {
        last = screen_.screenshot();
        return wanted(*last);
      },
      timeout);
  return *last;
}

}  // namespace e2e
