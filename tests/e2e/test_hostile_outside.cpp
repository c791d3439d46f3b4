// The program against an outside that misbehaves: standard streams closed or
// unwritable, a window system that hangs, a window closed or destroyed from outside,
// signals at the error prompt, end signals that the caller ignores.

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "filed_run.hpp"
#include "refused_start.hpp"
#include "talvo_session.hpp"

namespace e2e {
namespace {

const std::string out_of_memory = "\r\nOut of memory\r\n";

bool is_one_line_of_talvo(const std::string& text) {
  return text.starts_with("talvo: ") && text.ends_with('\n') &&
         std::count(text.begin(), text.end(), '\n') == 1;
}

// How a test hands the program one of its standard streams.
enum class Stream { closed, empty_file, file, full_device };

struct StreamsCase {
  const char* name;
  bool window;
  Stream input, output, error;
  const char* ending;        // as describe() says it
  std::string output_bytes;  // looked at when the output is a file
  bool says_why = false;     // one line on standard error, else nothing
};

class Streams : public testing::TestWithParam<StreamsCase> {};

// Each stream as the case has it; the files are named after the descriptor.
std::vector<Redirect> hand_over(const StreamsCase& c, const TemporaryDirectory& directory,
                                std::vector<UniqueFd>& held) {
  std::vector<Redirect> redirects;
  const Stream streams[] = {c.input, c.output, c.error};
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    const std::filesystem::path file = directory.path() / std::to_string(fd);
    const int flags = fd == STDIN_FILENO ? O_RDONLY | O_CREAT : O_WRONLY | O_CREAT;
    switch (streams[fd]) {
      case Stream::closed:
        redirects.push_back({fd, Redirect::closed});
        continue;
      case Stream::empty_file:
      case Stream::file:
        held.push_back(open_file(file, flags));
        break;
      case Stream::full_device:
        held.push_back(open_file("/dev/full", O_WRONLY));
        break;
    }
    redirects.push_back({fd, held.back().get()});
  }
  return redirects;
}

// A closed standard stream is opened on /dev/null: a closed input is an empty one and
// a closed output a discarded one. A standard error that cannot be written changes
// nothing else.
TEST_P(Streams, MissingOrUnwritableOnesChangeNothingElse) {
  const StreamsCase& c = GetParam();
  const TemporaryDirectory directory;
  std::vector<std::string> environment = talvo_base_environment(directory.path());
  std::optional<VirtualScreen> screen;
  if (c.window) environment.push_back(screen.emplace(640, 480).display_variable());
  std::vector<UniqueFd> held;
  ChildProcess talvo({talvo_program()}, environment, hand_over(c, directory, held));

  EXPECT_EQ(describe(talvo.wait_for_exit(15s)), c.ending);
  if (c.output == Stream::file) {
    EXPECT_EQ(read_file(directory.path() / "1"), c.output_bytes);
  }
  if (c.error == Stream::file) {
    const std::string error = read_file(directory.path() / "2");
    if (c.says_why) {
      EXPECT_TRUE(is_one_line_of_talvo(error)) << error;
    } else {
      EXPECT_EQ(error, "");
    }
  }
  if (screen) {
    EXPECT_FALSE(screen->shows_window("talvo"));
  }
}

using enum Stream;
INSTANTIATE_TEST_SUITE_P(
    Standard, Streams,
    testing::Values(
        StreamsCase{"ClosedInputIsEmpty", true, closed, file, file, "exit 0", ""},
        StreamsCase{"ClosedOutputDiscards", true, empty_file, closed, file, "exit 0", ""},
        StreamsCase{"AllClosed", true, closed, closed, closed, "exit 0", ""},
        StreamsCase{"ReportWithClosedError", false, empty_file, file, closed, "exit 1",
                    no_screen_report},
        StreamsCase{"ReportWithFullError", false, empty_file, file, full_device, "exit 1",
                    no_screen_report},
        StreamsCase{"ReportIntoClosedOutput", false, empty_file, closed, file, "exit 1", "", true}),
    [](const testing::TestParamInfo<StreamsCase>& param) { return param.param.name; });

// An end signal ends it within a second, without an ordered end: the window system
// cannot be given anything back, and takes the window away with the connection.
class HeldUp : public testing::TestWithParam<int> {};

TEST_P(HeldUp, BySilentServerAnEndSignalEndsItAtOnce) {
  HeldDisplay server(HeldDisplay::Connections::never_answered);
  FiledRun talvo({talvo_program()}, {server.display_variable()});
  ASSERT_TRUE(server.client_awaits_answer(10s));

  talvo.process().send_signal(GetParam());
  EXPECT_EQ(describe(talvo.process().wait_for_exit(5s)), "exit 1");
  EXPECT_EQ(talvo.output(), "");
  const std::string error = talvo.errors();
  EXPECT_TRUE(is_one_line_of_talvo(error)) << error;
}

TEST_P(HeldUp, ByStoppedServerAnEndSignalEndsItAtOnce) {
  TalvoSession session({.input = Input::silent_pipe});
  ASSERT_TRUE(session.picture_appears());
  session.screen().pause();  // the ordered end waits for the server's answer

  session.talvo().send_signal(GetParam());
  EXPECT_EQ(session.end(5s), "exit 1");
  session.screen().resume();
  EXPECT_EQ(session.standard_output(), "");
  EXPECT_TRUE(is_one_line_of_talvo(session.standard_error())) << session.standard_error();
  EXPECT_TRUE(eventually([&] { return !session.screen().shows_window("talvo"); }, 5s));
}

// At start-up no signal need come: the program gives the server up by itself.
TEST(SilentServer, IsGivenUpAtStartUpWithTheReportAndTheReason) {
  const HeldDisplay server(HeldDisplay::Connections::never_answered);
  FiledRun talvo({talvo_program()}, {server.display_variable()});
  EXPECT_EQ(describe(talvo.process().wait_for_exit(20s)), "exit 1");
  EXPECT_EQ(talvo.output(), no_screen_report);
  EXPECT_EQ(talvo.errors(),
            "talvo: cannot open the screen: the window system did not answer within 5 s\n");
}

using Held = HeldDisplay::Connections;

struct UnreachableCase {
  const char* name;
  bool real_server;                    // one with a single screen
  std::optional<Held> held;            // a display held by the test, with no server
  std::optional<std::string> display;  // after the server's own name, if there is one
  std::string reason;                  // "{}" for DISPLAY's value
  bool x11_only = false;               // SDL told to try no other driver
};

class Unreachable : public testing::TestWithParam<UnreachableCase> {};

// Every way of not reaching an X server says which it was, whether SDL tried X11
// alone or others after it: SDL's own word is only that X11 is not available.
TEST_P(Unreachable, XServerSaysWhy) {
  const UnreachableCase& c = GetParam();
  std::optional<VirtualScreen> screen;
  std::optional<HeldDisplay> held;
  std::string display;
  if (c.real_server) display = screen.emplace(640, 480).display_variable();
  if (c.held) display = held.emplace(*c.held).display_variable();
  if (c.display) display = (display.empty() ? "DISPLAY=" : display) + *c.display;
  std::vector<std::string> environment;
  if (!display.empty()) environment.push_back(display);
  if (c.x11_only) environment.emplace_back("SDL_VIDEODRIVER=x11");
  FiledRun talvo({talvo_program()}, environment);
  EXPECT_EQ(describe(talvo.process().wait_for_exit(20s)), "exit 1");
  EXPECT_EQ(talvo.output(), no_screen_report);
  const std::string value = display.substr(std::min(display.size(), sizeof("DISPLAY=") - 1));
  EXPECT_EQ(talvo.errors(), "talvo: cannot open the screen: no display is reachable: " +
                                fmt::format(fmt::runtime(c.reason), value) + "\n");
}

const std::string refused_or_broken =
    "the X server at \"{}\" refused the connection or broke it off";

INSTANTIATE_TEST_SUITE_P(
    Display, Unreachable,
    testing::Values(UnreachableCase{"NotSet", false, std::nullopt, std::nullopt,
                                    "DISPLAY is not set: no X server is named"},
                    UnreachableCase{"Empty", false, std::nullopt, "",
                                    "DISPLAY is empty: no X server is named"},
                    UnreachableCase{"Unreadable", false, std::nullopt, "garbage",
                                    "DISPLAY \"{}\" is not the name of an X display"},
                    UnreachableCase{"NoServerThere", false, Held::refused, std::nullopt,
                                    "no X server at \"{}\": Connection refused"},
                    UnreachableCase{"NoServerThereForX11Only", false, Held::refused, std::nullopt,
                                    "no X server at \"{}\": Connection refused", true},
                    UnreachableCase{"NoSuchScreen", true, std::nullopt, ".3",
                                    "the X server at \"{}\" has no screen 3"},
                    UnreachableCase{"ServerClosesAtOnce", false, Held::closed_at_once, std::nullopt,
                                    refused_or_broken},
                    UnreachableCase{"NoServerButText", false, Held::answered_in_text, std::nullopt,
                                    refused_or_broken}),
    [](const testing::TestParamInfo<UnreachableCase>& param) { return param.param.name; });

// Colour indexes are no colours: refused alike whatever the mode, never a black screen.
TEST(EightBitDisplay, IsRefusedAlikeInEveryMode) {
  const VirtualScreen screen(640, 480, 8);
  expect_refused_in_each_mode({{}, {"--window"}, {"--root"}}, {screen.display_variable()},
                              "cannot draw in the window: the display's pixels are colour "
                              "indexes or of a format unknown, not colours");
}

INSTANTIATE_TEST_SUITE_P(EndSignals, HeldUp, testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& param) {
                           return std::string(sigabbrev_np(param.param));
                         });

enum class WindowFate { asked_to_close, destroyed, server_crashed };

struct WindowCase {
  const char* name;
  WindowFate fate;
  const char* ending;
  bool says_why;
  SessionOptions options;
};

class WindowGoes : public testing::TestWithParam<WindowCase> {};

// The close button and a window destroyed by someone else end it as a key does, also
// when no key is polled (the blank minutes); a server that goes away ends it with a
// word on standard error.
TEST_P(WindowGoes, EndsItAsTheCloseButtonDoesOrWithAWord) {
  TalvoSession session(GetParam().options);
  ASSERT_TRUE(session.picture_appears());
  switch (GetParam().fate) {
    case WindowFate::asked_to_close:
      session.screen().ask_to_close("talvo");
      break;
    case WindowFate::destroyed:
      session.screen().destroy("talvo");
      break;
    case WindowFate::server_crashed:
      session.screen().crash();
      break;
  }
  EXPECT_EQ(session.end(5s), GetParam().ending);
  const std::string error = session.standard_error();
  if (GetParam().says_why) {
    EXPECT_TRUE(is_one_line_of_talvo(error)) << error;
  } else {
    EXPECT_EQ(error, "");
  }
  if (GetParam().fate != WindowFate::server_crashed) {
    EXPECT_FALSE(session.screen().shows_window("talvo"));
  }
  EXPECT_TRUE(same_settings(session.terminal().settings(), session.terminal().first_settings()));
  EXPECT_EQ(session.terminal().take_output(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Window, WindowGoes,
    testing::Values(WindowCase{"CloseButton", WindowFate::asked_to_close, "exit 0", false, {}},
                    WindowCase{"CloseButtonInTheBlankMinutes",
                               WindowFate::asked_to_close,
                               "exit 0",
                               false,
                               {.time_of_day = "00:01:00"}},
                    WindowCase{
                        "DestroyedBySomeoneElse", WindowFate::destroyed, "exit 0", false, {}},
                    WindowCase{"ServerCrashed", WindowFate::server_crashed, "exit 1", true, {}}),
    [](const testing::TestParamInfo<WindowCase>& param) { return param.param.name; });

struct PromptCase {
  const char* name;
  std::string typed;  // or else
  int signal_number;
  const char* ending;
};

class AtThePrompt : public testing::TestWithParam<PromptCase> {};

// What the terminal shows for `text`: it sends every line feed as CR LF.
std::string as_shown(const std::string& text) {
  std::string shown;
  for (const char c : text) shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return shown;
}

// No display, both streams a terminal: the report, the prompt, a wait for a key with
// the terminal changed. However the wait ends, the prompt's line ends and the
// terminal's settings are back.
TEST_P(AtThePrompt, AKeyOrAnEndingSignalEndsItsLineAndPutsTheTerminalBack) {
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);  // SIGQUIT would dump one
  const TemporaryDirectory directory;
  const Terminal terminal;
  const UniqueFd err = open_file(directory.path() / "stderr", O_WRONLY | O_CREAT);
  ChildProcess talvo({talvo_program()}, talvo_base_environment(directory.path()),
                     {{STDIN_FILENO, terminal.far_end()},
                      {STDOUT_FILENO, terminal.far_end()},
                      {STDERR_FILENO, err.get()}});
  std::string shown;
  ASSERT_TRUE(eventually(
      [&] {
        shown += terminal.take_output();
        return shown.ends_with("Hit any key to return to system") &&
               !same_settings(terminal.settings(), terminal.first_settings());
      },
      10s))
      << shown;

  if (GetParam().signal_number != 0) talvo.send_signal(GetParam().signal_number);
  if (!GetParam().typed.empty()) terminal.type_at_prompt(GetParam().typed);
  EXPECT_EQ(describe(talvo.wait_for_exit(5s)), GetParam().ending);
  shown += terminal.take_output();
  EXPECT_EQ(shown, as_shown(no_screen_report + "\r\nHit any key to return to system\r\n"));
  EXPECT_TRUE(same_settings(terminal.settings(), terminal.first_settings()));
  const std::string error = read_file(directory.path() / "stderr");
  EXPECT_TRUE(is_one_line_of_talvo(error)) << error;
}

INSTANTIATE_TEST_SUITE_P(Error, AtThePrompt,
                         testing::Values(PromptCase{"Key", "a", 0, "exit 1"},
                                         PromptCase{"CtrlC", "", SIGINT, "exit 1"},
                                         PromptCase{"HangUp", "", SIGHUP, "exit 1"},
                                         PromptCase{"Quit", "", SIGQUIT, "signal 3"},
                                         PromptCase{"UserSignal", "", SIGUSR1, "signal 10"}),
                         [](const testing::TestParamInfo<PromptCase>& param) {
                           return param.param.name;
                         });

TEST(IgnoredByTheCaller, HangUpStaysIgnored) {
  TalvoSession session({.input = Input::silent_pipe, .hang_up_ignored = true});
  ASSERT_TRUE(session.picture_appears());
  session.talvo().send_signal(SIGHUP);
  EXPECT_EQ(describe(session.talvo().wait_for_exit(1500ms)), "running");
  session.talvo().send_signal(SIGTERM);
  EXPECT_EQ(session.end(5s), "exit 0");
  EXPECT_EQ(session.standard_output(), "");
  EXPECT_EQ(session.standard_error(), "");
  EXPECT_FALSE(session.screen().shows_window("talvo"));
}

struct LimitCase {
  const char* name;
  int kilobytes;  // as ulimit -v takes it
  const char* ending;
  std::string output;
  bool says_why;
};

class AddressSpaceLimit : public testing::TestWithParam<LimitCase> {};

// Never a crash: a limit too small for the window system's libraries, even one where
// they once crashed, is a screen that cannot be opened.
TEST_P(AddressSpaceLimit, GivesAWindowOrTheReportNeverACrash) {
  const LimitCase& c = GetParam();
  const VirtualScreen screen(640, 480);
  FiledRun talvo(
      {"sh", "-c", "ulimit -v " + std::to_string(c.kilobytes) + " && exec \"$0\"", talvo_program()},
      {screen.display_variable()});

  EXPECT_EQ(describe(talvo.process().wait_for_exit(15s)), c.ending);
  EXPECT_EQ(talvo.output(), c.output);
  const std::string error = talvo.errors();
  if (c.says_why) {
    EXPECT_TRUE(is_one_line_of_talvo(error)) << error;
  } else {
    EXPECT_EQ(error, "");
  }
  EXPECT_FALSE(screen.shows_window("talvo"));
}

INSTANTIATE_TEST_SUITE_P(
    Memory, AddressSpaceLimit,
    testing::Values(LimitCase{"Ample", 1'000'000, "exit 0", "", false},
                    LimitCase{"TooSmallForAWindow", 80'000, "exit 1", no_screen_report, true},
                    LimitCase{"WhereXlibCrashed", 50'000, "exit 1", no_screen_report, true},
                    // No stack for the signal watch's thread, then none for the clock's.
                    LimitCase{"NoThreadForSignals", 28'000, "exit 1", out_of_memory, true},
                    LimitCase{"NoThreadForTheClock", 36'000, "exit 1", out_of_memory, true}),
    [](const testing::TestParamInfo<LimitCase>& param) { return param.param.name; });

// Blocked on a silent pipe, nothing new is drawn, so nothing is presented: neither the
// program nor the server is busy. Presenting the still frame at every refresh was.
TEST(StillPicture, WhileInputIsAwaitedCostsNextToNothing) {
  TalvoSession session({.width = 1920, .height = 1080, .input = Input::silent_pipe});
  ASSERT_TRUE(session.picture_appears());
  EXPECT_TRUE(rests_within({session.talvo().pid(), session.screen().server_pid()}, 0.03, 4s, 30s))
      << "above 3% of one core in every 4 s";
}

}  // namespace
}  // namespace e2e
