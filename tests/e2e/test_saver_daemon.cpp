// talvo chosen from the real screen saver daemon's list, as a user who added it to
// ~/.xscreensaver runs it: the daemon as an ordinary user (its display modes never
// run as root), in a home of its own, on the test's own X server.

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "picture.hpp"
#include "support/process.hpp"
#include "support/programs.hpp"
#include "virtual_screen.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* daemon_user = "nobody";
const std::vector<std::string> as_daemon_user{"setpriv", "--reuid=nobody", "--regid=nogroup",
                                              "--clear-groups"};

std::string proc_file(pid_t pid, const char* name) {
  return read_file(fs::path("/proc") / std::to_string(pid) / name);
}

pid_t parent_of(pid_t pid) {
  const std::string stat = proc_file(pid, "stat");
  const auto after_name = stat.rfind(')');
  if (after_name == std::string::npos) return 0;
  return static_cast<pid_t>(std::atoi(stat.c_str() + after_name + 4));  // ") S <ppid>"
}

// Whether `pid` runs the build's talvo: a zombie or a reused id does not.
bool runs_talvo(pid_t pid) {
  std::error_code error;
  const fs::path program = fs::read_symlink(fs::path("/proc") / std::to_string(pid) / "exe", error);
  return !error && fs::equivalent(program, talvo_program(), error);
}

bool descends_from(pid_t pid, pid_t ancestor) {
  for (int depth = 0; pid > 1 && depth < 8; ++depth) {
    if ((pid = parent_of(pid)) == ancestor) return true;
  }
  return false;
}

// The talvo the daemon runs, other than `not_this`; other tests' talvos run the
// same program.
std::optional<pid_t> talvo_run_by(pid_t daemon, pid_t not_this = 0) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
    if (pid > 0 && pid != not_this && runs_talvo(pid) && descends_from(pid, daemon)) return pid;
  }
  return std::nullopt;
}

// Its command line, the arguments joined by spaces.
std::string command_line(pid_t pid) {
  std::string arguments = proc_file(pid, "cmdline");
  std::replace(arguments.begin(), arguments.end(), '\0', ' ');
  return arguments;
}

// Gives `home` to the daemon's user; says what stops that user from running talvo
// here, or nothing.
std::string why_the_user_cannot_run(const fs::path& home) {
  const passwd* user = getpwnam(daemon_user);
  if (user == nullptr) return "no user \"nobody\" on this machine";
  if (chown(home.c_str(), user->pw_uid, user->pw_gid) != 0 || chmod(home.c_str(), 0755) != 0) {
    return "cannot give the home folder to user \"nobody\": " + std::string(strerror(errno));
  }
  std::vector<std::string> check = as_daemon_user;
  check.insert(check.end(),
               {"/bin/sh", "-c", "test -x \"$0\" && test -w \"$1\"", talvo_program(), home});
  const CommandResult checked = run_command(check, {path_variable()}, 10s);
  if (!WIFEXITED(checked.status) || WEXITSTATUS(checked.status) != 0) {
    return fmt::format("user \"nobody\" cannot run {} or write in {} (setpriv status {})",
                       talvo_program(), home.string(), checked.status);
  }
  return {};
}

// The daemon with a list of two: talvo at its own pace, then as the slider sets it.
class SaverDaemon {
 public:
  SaverDaemon(const VirtualScreen& screen, const fs::path& home)
      : home_(home),
        environment_{path_variable(), screen.display_variable(), "HOME=" + home.string(),
                     "XDG_RUNTIME_DIR=" + home.string()} {
    write_settings();
    log_ = open_file(home / "log", O_WRONLY | O_CREAT);
    std::vector<std::string> command = as_daemon_user;
    command.insert(command.end(), {"xscreensaver", "-no-splash", "-verbose"});
    daemon_.emplace(
        command, environment_,
        std::vector<Redirect>{{STDOUT_FILENO, log_.get()}, {STDERR_FILENO, log_.get()}});
  }

  ChildProcess& process() { return *daemon_; }
  std::string log() const { return read_file(home_ / "log"); }
  // Sends the daemon a command ("-activate", "-select 2"); false when it refuses
  // or does not run yet.
  bool command(std::vector<std::string> words) const {
    words.insert(words.begin(), "xscreensaver-command");
    const CommandResult done = run_command(words, environment_, 10s, true);
    return WIFEXITED(done.status) && WEXITSTATUS(done.status) == 0;
  }

 private:
  void write_settings() const {
    const std::string talvo = talvo_program();
    std::ofstream(home_ / ".xscreensaver")
        << "timeout: 0:30:00\ncycle: 0\nlock: False\nfade: False\nunfade: False\n"
        << "splash: False\nmode: one\nselected: 0\n"
        << "programs: " << talvo << " -root \\n\\\n  " << talvo << " --pace 20000 -root \\n\n";
    const fs::path settings = home_ / ".xscreensaver";
    const passwd* user = getpwnam(daemon_user);
    if (chown(settings.c_str(), user->pw_uid, user->pw_gid) != 0) {
      throw std::system_error(errno, std::generic_category(), "chown " + settings.string());
    }
  }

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
  if (const std::string why = why_the_user_cannot_run(home.path()); !why.empty()) {
    GTEST_SKIP() << "the daemon cannot run here: " << why;
  }
  VirtualScreen screen(640, 480);
  SaverDaemon daemon(screen, home.path());
  ASSERT_TRUE(eventually([&] { return daemon.command({"-activate"}); }, 15s)) << daemon.log();

  std::optional<pid_t> talvo;
  ASSERT_TRUE(eventually([&] { return (talvo = talvo_run_by(daemon.process().pid())); }, 15s))
      << daemon.log();
  EXPECT_TRUE(talvo_draws(screen)) << daemon.log();
  EXPECT_TRUE(rests_within({*talvo, screen.server_pid()}, 0.05, 3s, 20s))
      << "above 5% of one core in every 3 s";

  // The slider's value, from the settings file to talvo's own command line.
  const pid_t at_default = *talvo;
  ASSERT_TRUE(daemon.command({"-select", "2"})) << daemon.log();
  ASSERT_TRUE(
      eventually([&] { return (talvo = talvo_run_by(daemon.process().pid(), at_default)); }, 15s))
      << daemon.log();
  EXPECT_NE(command_line(*talvo).find(" --pace 20000 "), std::string::npos) << command_line(*talvo);
  EXPECT_TRUE(eventually([&] { return !runs_talvo(at_default); }, 5s)) << "the first one runs on";
  EXPECT_TRUE(talvo_draws(screen));

  ASSERT_TRUE(daemon.command({"-deactivate"}));
  EXPECT_TRUE(eventually([&] { return !runs_talvo(*talvo); }, 5s)) << "it outlived the saver";

  ASSERT_TRUE(daemon.command({"-activate"}));
  ASSERT_TRUE(eventually([&] { return (talvo = talvo_run_by(daemon.process().pid())); }, 15s));
  daemon.process().send_signal(SIGTERM);
  EXPECT_TRUE(daemon.process().wait_for_exit(5s));
  EXPECT_TRUE(eventually([&] { return !runs_talvo(*talvo); }, 5s)) << "it outlived the daemon";
}

}  // namespace
}  // namespace e2e
