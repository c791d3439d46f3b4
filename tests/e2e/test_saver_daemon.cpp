// talvo chosen from the real screen saver daemons' lists, as their users run it: each
// daemon as an ordinary user (their display modes never run as root), in a home of
// its own, on the test's own X server.

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "desktop.hpp"
#include "picture.hpp"
#include "support/process.hpp"
#include "support/programs.hpp"
#include "virtual_screen.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string proc_file(pid_t pid, const char* name) {
  return read_file(fs::path("/proc") / std::to_string(pid) / name);
}

pid_t parent_of(pid_t pid) {
  const std::string stat = proc_file(pid, "stat");
  const auto after_name = stat.rfind(')');
  if (after_name == std::string::npos) return 0;
  return static_cast<pid_t>(std::atoi(stat.c_str() + after_name + 4));  // ") S <ppid>"
}

// Whether `pid` runs `program`, seen from any mount namespace: a zombie or a reused
// id does not.
bool runs(pid_t pid, const fs::path& program) {
  std::error_code error;
  return fs::equivalent(fs::path("/proc") / std::to_string(pid) / "exe", program, error);
}

bool descends_from(pid_t pid, pid_t ancestor) {
  for (int depth = 0; pid > 1 && depth < 8; ++depth) {
    if ((pid = parent_of(pid)) == ancestor) return true;
  }
  return false;
}

// The `program` the daemon runs, other than `not_this`; other tests' talvos run the
// same program.
std::optional<pid_t> run_by(pid_t daemon, const fs::path& program, pid_t not_this = 0) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
    if (pid > 0 && pid != not_this && runs(pid, program) && descends_from(pid, daemon)) return pid;
  }
  return std::nullopt;
}

// Its command line, the arguments joined by spaces.
std::string command_line(pid_t pid) {
  std::string arguments = proc_file(pid, "cmdline");
  std::replace(arguments.begin(), arguments.end(), '\0', ' ');
  return arguments;
}

// Gives `home` to the daemon's user; says what stops that user from running
// `program` here, or nothing.
std::string why_the_user_cannot_run(const fs::path& home, const fs::path& program) {
  try {
    give_to_nobody(home);
  } catch (const std::exception& error) {
    return error.what();
  }
  if (chmod(home.c_str(), 0755) != 0) {
    return "cannot give the home folder to user \"nobody\": " + std::string(strerror(errno));
  }
  const CommandResult checked =
      run_command(as_nobody({"/bin/sh", "-c", "test -x \"$0\" && test -w \"$1\"", program, home}),
                  {path_variable()}, 10s);
  if (!succeeded(checked)) {
    return fmt::format("user \"nobody\" cannot run {} or write in {} (setpriv status {})",
                       program.string(), home.string(), checked.status);
  }
  return {};
}

// The build installed as the package installs it, into a folder of its own that the
// daemon's user can read.
class InstalledTalvo {
 public:
  InstalledTalvo() {
    chmod(root_.path().c_str(), 0755);
    const CommandResult installed =
        run_command({TALVO_CMAKE, "--install", TALVO_BUILD_DIR, "--prefix", "/usr"},
                    {path_variable(), "DESTDIR=" + root_.path().string()}, 60s, true);
    if (!succeeded(installed)) throw std::runtime_error("not installed: " + installed.output);
  }

  fs::path data_folder() const { return root_.path() / "usr/share"; }
  fs::path hack_folder() const { return root_.path() / "usr" / TALVO_HACK_DIR; }
  // The program itself, which the daemons' hack is a link to.
  fs::path program() const { return fs::canonical(hack_folder() / "talvo"); }
  fs::path manual() const { return data_folder() / "man/man6/talvo.6.gz"; }
  // PATH for a daemon that finds the hack by its name, this hack first.
  std::string path_with_hack() const {
    return "PATH=" + hack_folder().string() + ":" + path_variable().substr(sizeof("PATH=") - 1);
  }
  // `command` run where the hack and the program lie where the package puts them, in
  // a mount namespace of its own; the daemon's other hacks are not there.
  std::vector<std::string> in_place(std::vector<std::string> command) const {
    std::vector<std::string> mounted{
        "unshare",
        "--mount",
        "--propagation",
        "private",
        "/bin/sh",
        "-ec",
        R"(mount --bind "$1" "$2"; mount --bind "$3" "$4"; shift 4; exec "$@")",
        "sh"};
    for (const fs::path& folder : {hack_folder(), program().parent_path()}) {
      mounted.insert(mounted.end(), {folder, "/" / folder.lexically_relative(root_.path())});
    }
    mounted.insert(mounted.end(), command.begin(), command.end());
    return mounted;
  }

 private:
  TemporaryDirectory root_;
};

// A list of two for the daemon: talvo at its own pace, then as the Speed slider sets
// it, the settings program writing the slider's value as it gives it.
void write_list_of_two(const fs::path& home) {
  const std::string talvo = talvo_program();
  std::ofstream(home / ".xscreensaver")
      << "timeout: 0:30:00\ncycle: 0\nlock: False\nfade: False\nunfade: False\n"
      << "splash: False\nmode: one\nselected: 0\n"
      << "programs: " << talvo << " -root \\n\\\n  " << talvo << " --pace 10^4.301 -root \\n\n";
  give_to_nobody(home / ".xscreensaver");
}

// The X screen saver daemon, finding the programs of its list in `path` ("PATH=...").
class SaverDaemon {
 public:
  SaverDaemon(const VirtualScreen& screen, const fs::path& home, const std::string& path)
      : home_(home),
        environment_{path, screen.display_variable(), "HOME=" + home.string(),
                     "XDG_RUNTIME_DIR=" + home.string()} {
    log_ = open_file(home / "log", O_WRONLY | O_CREAT);
    daemon_.emplace(
        as_nobody({"xscreensaver", "-no-splash", "-verbose"}), environment_,
        std::vector<Redirect>{{STDOUT_FILENO, log_.get()}, {STDERR_FILENO, log_.get()}});
  }

  ChildProcess& process() { return *daemon_; }
  std::string log() const { return read_file(home_ / "log"); }
  // Sends the daemon a command ("-activate", "-select 2"); false when it refuses
  // or does not run yet.
  bool command(std::vector<std::string> words) const {
    words.insert(words.begin(), "xscreensaver-command");
    return succeeded(run_command(words, environment_, 10s, true));
  }

 private:
  fs::path home_;
  std::vector<std::string> environment_;
  UniqueFd log_;
  std::optional<ChildProcess> daemon_;
};

// Shown: points lit in the sixteen colours on the daemon's black, more of them as
// it goes on.
bool talvo_draws(const VirtualScreen& screen) {
  std::size_t before = 0;
  return eventually(
      [&] {
        const Picture shot = screen.screenshot();
        const std::size_t lit = count_lit(shot);
        const bool growing = before > 0 && lit > before;
        before = lit;
        return growing && lit < 640U * 480U / 2 && count_non_rgbi(shot) == 0;
      },
      20s);
}

TEST(ScreensaverDaemon, RunsTalvoRestingAtItsPaceAndEndsItWithItself) {
  TemporaryDirectory home;
  const fs::path program = talvo_program();
  if (const std::string why = why_the_user_cannot_run(home.path(), program); !why.empty()) {
    GTEST_SKIP() << "the daemon cannot run here: " << why;
  }
  write_list_of_two(home.path());
  VirtualScreen screen(640, 480);
  SaverDaemon daemon(screen, home.path(), path_variable());
  ASSERT_TRUE(eventually([&] { return daemon.command({"-activate"}); }, 15s)) << daemon.log();

  std::optional<pid_t> talvo;
  const pid_t daemon_pid = daemon.process().pid();
  ASSERT_TRUE(eventually([&] { return (talvo = run_by(daemon_pid, program)); }, 15s))
      << daemon.log();
  EXPECT_TRUE(talvo_draws(screen)) << daemon.log();
  EXPECT_TRUE(rests_within({*talvo, screen.server_pid()}, 0.05, 3s, 20s))
      << "above 5% of one core in every 3 s";

  // The slider's value, from the settings file to talvo's own command line.
  const pid_t at_default = *talvo;
  ASSERT_TRUE(daemon.command({"-select", "2"})) << daemon.log();
  // Read while it runs: a process found just as it ends has no command line left.
  std::string arguments;
  ASSERT_TRUE(eventually(
      [&] {
        talvo = run_by(daemon_pid, program, at_default);
        return talvo && !(arguments = command_line(*talvo)).empty();
      },
      15s))
      << daemon.log();
  EXPECT_NE(arguments.find(" --pace 10^4.301 "), std::string::npos) << arguments;
  EXPECT_TRUE(eventually([&] { return !runs(at_default, program); }, 5s))
      << "the first one runs on";
  EXPECT_TRUE(talvo_draws(screen));

  ASSERT_TRUE(daemon.command({"-deactivate"}));
  EXPECT_TRUE(eventually([&] { return !runs(*talvo, program); }, 5s)) << "it outlived the saver";

  ASSERT_TRUE(daemon.command({"-activate"}));
  ASSERT_TRUE(eventually([&] { return (talvo = run_by(daemon_pid, program)); }, 15s));
  daemon.process().send_signal(SIGTERM);
  EXPECT_TRUE(daemon.process().wait_for_exit(5s));
  EXPECT_TRUE(eventually([&] { return !runs(*talvo, program); }, 5s)) << "it outlived the daemon";
}

// The commands of the manual's steps that make and fill ~/.xscreensaver, as its
// reader copies them: each line after a "$ " prompt, with the lines indented under it.
std::string xscreensaver_steps(const fs::path& manual) {
  const CommandResult page =
      run_command({"man", "-l", manual}, {path_variable(), "MANWIDTH=200", "LC_ALL=C"}, 10s);
  std::istringstream lines(page.output);
  std::string steps, command;
  std::size_t prompt_at = std::string::npos;
  const auto end_command = [&] {
    if (command.find(".xscreensaver") != std::string::npos) steps += command;
    command.clear();
    prompt_at = std::string::npos;
  };
  for (std::string line; std::getline(lines, line);) {
    const std::size_t text_at = line.find_first_not_of(' ');
    const bool under_prompt =
        prompt_at != std::string::npos && text_at != std::string::npos && text_at > prompt_at;
    if (!under_prompt) end_command();
    if (text_at != std::string::npos && line.compare(text_at, 2, "$ ") == 0) {
      prompt_at = text_at;
      command = line.substr(text_at + 2) + '\n';
    } else if (under_prompt) {
      command += line.substr(text_at) + '\n';
    }
  }
  end_command();
  return steps;
}

// The package installed and a new user's empty home, for a daemon of that user's.
class ForANewUser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = why_the_user_cannot_run(home.path(), installed.program());
        !why.empty()) {
      GTEST_SKIP() << "the daemon cannot run here: " << why;
    }
  }

  TemporaryDirectory home;
  const InstalledTalvo installed;
};

class XScreensaverForANewUser : public ForANewUser {};

// No ~/.xscreensaver yet: the manual's steps as written give the daemon a list with
// talvo first and the system's hacks after it.
TEST_F(XScreensaverForANewUser, ListsTalvoFirstAfterTheManualsSteps) {
  const std::string steps = xscreensaver_steps(installed.manual());
  ASSERT_NE(steps, "") << "no steps in the manual";
  const CommandResult done =
      run_command(as_nobody({"/bin/sh", "-ec", steps}),
                  {path_variable(), "HOME=" + home.path().string()}, 10s, true);
  ASSERT_TRUE(succeeded(done)) << steps << done.output;
  const std::string list = read_file(home.path() / ".xscreensaver");
  EXPECT_NE(list.find("galaxy --root"), std::string::npos) << "the system's hacks are gone";

  VirtualScreen screen(640, 480);
  SaverDaemon daemon(screen, home.path(), installed.path_with_hack());
  ASSERT_TRUE(eventually([&] { return daemon.command({"-select", "1"}); }, 15s)) << daemon.log();
  std::optional<pid_t> talvo;
  ASSERT_TRUE(eventually(
      [&] { return (talvo = run_by(daemon.process().pid(), installed.program())); }, 15s))
      << list.substr(0, 200) << daemon.log();
  EXPECT_EQ(command_line(*talvo), "talvo --root ");
  EXPECT_TRUE(talvo_draws(screen)) << daemon.log();
}

// MATE's saver in a session of its own: its message bus, its settings in a key file
// as its preferences write them (talvo alone), the package's entry found through
// XDG_DATA_DIRS, in the menu that its preferences list, and the hack in its place:
// the saver runs only programs of its trusted folders.
class MateSaver {
 public:
  MateSaver(const VirtualScreen& screen, const fs::path& home, const InstalledTalvo& installed)
      : home_(home) {
    environment_ = {path_variable(),
                    screen.display_variable(),
                    "HOME=" + home.string(),
                    "XDG_RUNTIME_DIR=" + home.string(),
                    "XDG_CONFIG_HOME=" + (home / ".config").string(),
                    "XDG_DATA_DIRS=" + installed.data_folder().string() + ":/usr/share",
                    "XDG_CURRENT_DESKTOP=MATE",
                    "GSETTINGS_BACKEND=keyfile",
                    "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home / "bus").string(),
                    "NO_AT_BRIDGE=1",
                    "GTK_A11Y=none"};
    write_settings();
    log_ = open_file(home / "log", O_WRONLY | O_CREAT);
    const std::vector<Redirect> to_log{{STDOUT_FILENO, log_.get()}, {STDERR_FILENO, log_.get()}};
    bus_.emplace(start_session_bus(home / "bus", environment_, to_log, as_nobody({})));
    saver_.emplace(installed.in_place(as_nobody({"mate-screensaver", "--no-daemon", "--debug"})),
                   environment_, to_log);
  }

  pid_t pid() const { return saver_->pid(); }
  std::string log() const { return read_file(home_ / "log"); }
  // Sends the saver a command over the session's bus ("--activate"); false when it
  // refuses or does not listen yet.
  bool command(const std::string& word) const {
    return succeeded(
        run_command(as_nobody({"mate-screensaver-command", word}), environment_, 10s, true));
  }

 private:
  void write_settings() const {
    const fs::path folder = home_ / ".config/glib-2.0/settings";
    fs::create_directories(folder);
    std::ofstream(folder / "keyfile") << "[org/mate/screensaver]\nmode='single'\n"
                                      << "themes=['screensavers-talvo']\nlock-enabled=false\n";
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home_ / ".config")) {
      give_to_nobody(entry.path());
    }
    give_to_nobody(home_ / ".config");
  }

  fs::path home_;
  std::vector<std::string> environment_;
  UniqueFd log_;
  std::optional<ChildProcess> bus_;
  std::optional<ChildProcess> saver_;
};

class MateScreensaver : public ForANewUser {};

// An entry the saver's list hides is not found when chosen: the saver logs that it
// has no information for the theme and shows black.
TEST_F(MateScreensaver, FindsTheInstalledEntryAndRunsTalvoDrawing) {
  VirtualScreen screen(640, 480);
  MateSaver saver(screen, home.path(), installed);
  ASSERT_TRUE(eventually([&] { return saver.command("--activate"); }, 15s)) << saver.log();

  std::optional<pid_t> talvo;
  ASSERT_TRUE(eventually([&] { return (talvo = run_by(saver.pid(), installed.program())); }, 15s))
      << saver.log();
  EXPECT_TRUE(talvo_draws(screen)) << saver.log();

  ASSERT_TRUE(saver.command("--deactivate")) << saver.log();
  EXPECT_TRUE(eventually([&] { return !runs(*talvo, installed.program()); }, 5s))
      << "it outlived the saver";
}

}  // namespace
}  // namespace e2e
