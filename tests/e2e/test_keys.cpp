// Keys typed into the program's window.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "filed_run.hpp"
#include "talvo_session.hpp"

namespace e2e {
namespace {

struct KeyCase {
  const char* keys;  // as xdotool names them
  bool ends;
};

class KeyInWindow : public testing::TestWithParam<KeyCase> {};

// A key that must not end the program is followed by a letter that must, so the case
// cannot pass merely because the keys never reached the window.
TEST_P(KeyInWindow, EndsTheProgramInOrderOrNotAtAll) {
  TalvoSession session;
  ASSERT_TRUE(session.picture_appears());

  session.screen().press(GetParam().keys);
  if (!GetParam().ends) {
    EXPECT_EQ(describe(session.talvo().wait_for_exit(1500ms)), "running");
    session.screen().press("a");
  }
  EXPECT_EQ(session.end(), "exit 0");
  EXPECT_FALSE(session.screen().shows_window("talvo"));
  EXPECT_TRUE(same_settings(session.terminal().settings(), session.terminal().first_settings()));
  EXPECT_EQ(session.terminal().take_output(), "");
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyInWindow,
                         testing::Values(KeyCase{"a", true}, KeyCase{"F1", true},
                                         KeyCase{"shift", false}, KeyCase{"alt+Return", false}),
                         [](const testing::TestParamInfo<KeyCase>& param) {
                           std::string name = param.param.keys;
                           std::erase(name, '+');
                           return name;
                         });

// The error prompt in a window takes only a key typed once it shows: one that waited
// in the keyboard before does not end it.
TEST(ErrorPromptInWindow, WaitsForAKeyTypedAfterItShows) {
  const VirtualScreen screen(1024, 768);
  FiledRun run({TALVO_ERROR_IN_WINDOW}, {screen.display_variable()});
  ASSERT_TRUE(eventually([&] { return screen.shows_window("talvo"); }, 20s));
  screen.press("a");
  ASSERT_TRUE(
      eventually([&] { return run.output().ends_with("Hit any key to return to system"); }, 10s))
      << run.output();
  EXPECT_EQ(describe(run.process().wait_for_exit(1500ms)), "running")
      << "the key typed before the prompt ended it";
  screen.press("b");
  EXPECT_EQ(describe(run.process().wait_for_exit(10s)), "exit 1");
  EXPECT_EQ(run.output(),
            "\r\nOverflow in module TALVO    at address 0002:0020\r\n"
            "\r\nHit any key to return to system\r\n");
}

// A tool on the program's thread types into the keyboard through the display thread,
// its one typist, while the window's keys come in there too: none of either is lost,
// and the typists never write the keyboard at once.
TEST(TypedByATool, ReachesThePollBesideTheWindowsKeys) {
  const VirtualScreen screen(1024, 768);
  FiledRun run({TALVO_TYPED_IN_WINDOW}, {screen.display_variable()});
  ASSERT_TRUE(eventually([&] { return screen.shows_window("talvo"); }, 20s));
  std::string outcome;
  eventually(
      [&] {
        screen.press("b");
        outcome = describe(run.process().wait_for_exit(100ms));
        return outcome != "running";
      },
      30s);
  EXPECT_EQ(outcome, "exit 0");
}

// An input method as desktops run one, on a bus of its own in `folder`, beside the
// session's bus that SDL needs before it looks for a method, and a monitor writing
// down every call made on the method's bus.
class InputMethod {
 public:
  explicit InputMethod(const std::filesystem::path& folder)
      : folder_(folder),
        log_(folder / "calls"),
        quiet_(checked_fd(open("/dev/null", O_WRONLY | O_CLOEXEC), "/dev/null")) {
    session_bus_.emplace(start_session_bus(session_socket(), own_environment(), silenced()));
    start_method();
    watch_method_bus();
  }

  // Where a client finds the session's bus and the method's: SDL reads the method's
  // address from the file that IBUS_ADDRESS names.
  std::vector<std::string> client_environment() const {
    return {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + session_socket(),
            "IBUS_ADDRESS=" + address_file_.string()};
  }
  std::string calls() const { return read_file(log_); }

 private:
  std::string session_socket() const { return (folder_ / "bus").string(); }

  // The method is kept off the session's bus, so that nothing it starts there
  // outlives it.
  std::vector<std::string> own_environment() const {
    return {path_variable(), "HOME=" + folder_.string(), "DBUS_SESSION_BUS_ADDRESS=disabled:"};
  }

  // The method writes its bus's address into a file of its own in the home folder.
  void start_method() {
    method_.emplace(std::vector<std::string>{"ibus-daemon", "--single", "--panel=disable",
                                             "--emoji-extension=disable"},
                    own_environment(), silenced());
    const std::filesystem::path addresses = folder_ / ".config" / "ibus" / "bus";
    if (!eventually(
            [&] {
              return std::filesystem::exists(addresses) && !std::filesystem::is_empty(addresses);
            },
            10s)) {
      throw std::runtime_error("the input method did not start");
    }
    address_file_ = std::filesystem::directory_iterator(addresses)->path();
  }

  void watch_method_bus() {
    const UniqueFd log = open_file(log_, O_WRONLY | O_CREAT);
    monitor_.emplace(std::vector<std::string>{"dbus-monitor", "--address", bus_address()},
                     own_environment(),
                     std::vector<Redirect>{{STDOUT_FILENO, log.get()}, {STDERR_FILENO, log.get()}});
    if (!eventually([&] { return !calls().empty(); }, 10s)) {
      throw std::runtime_error("the input method's bus could not be watched");
    }
  }

  std::vector<Redirect> silenced() const {
    return {{STDOUT_FILENO, quiet_.get()}, {STDERR_FILENO, quiet_.get()}};
  }
  std::string bus_address() const {
    const std::string text = read_file(address_file_);
    const std::string key = "IBUS_ADDRESS=";
    const std::size_t start = text.find(key) + key.size();
    return text.substr(start, text.find('\n', start) - start);
  }

  std::filesystem::path folder_, log_, address_file_;
  UniqueFd quiet_;
  std::optional<ChildProcess> session_bus_, method_, monitor_;
};

// Started as a desktop's menu starts it, in the background with standard input a
// pipe, the key typed as soon as the window shows. The program reads no text, so its
// keys go past the input method, which would hold each key until it answered.
TEST(UnderAnInputMethod, KeysGoPastIt) {
  const TemporaryDirectory folder;
  const InputMethod method(folder.path());
  TalvoSession session({.input = Input::silent_pipe,
                        .arguments = {"--window-keys"},
                        .environment = method.client_environment(),
                        .desktop = WindowManager::icewm});
  ASSERT_TRUE(eventually([&] { return session.screen().shows_window("talvo"); }, 20s));
  session.screen().press("a");
  EXPECT_EQ(session.end(), "exit 0");
  // The program closes its input context as it ends: every call it made is written
  // down by then.
  ASSERT_TRUE(
      eventually([&] { return method.calls().find("member=Destroy") != std::string::npos; }, 5s))
      << method.calls();
  EXPECT_EQ(method.calls().find("member=ProcessKeyEvent"), std::string::npos);
}

}  // namespace
}  // namespace e2e
