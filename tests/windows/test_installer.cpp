// The Windows installer run silently under Wine, for one user and for all: it puts
// the programs, the saver and the Start-menu entries in place, and its uninstaller
// takes away everything it put and nothing else: not the user's own saver, folder
// or file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "system/version.hpp"
#include "wine_run.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Every file and folder under the prefix's drive C:, as paths from it, or nothing if
// one went while the walk ran. A link is named as itself, never by where it leads:
// the user's folders link to each run's own home, which comes and goes.
std::optional<std::set<std::string>> walk_files_of(const WinePrefix& prefix) {
  const fs::path drive = prefix.path() / "drive_c";
  std::set<std::string> files;
  std::error_code gone;
  for (auto entry = fs::recursive_directory_iterator(drive, gone); entry != fs::end(entry);
       entry.increment(gone)) {
    if (gone) return std::nullopt;
    files.insert(entry->path().lexically_relative(drive).string());
  }
  if (gone) return std::nullopt;
  return files;
}

// The files as one whole walk finds them: the uninstaller's copy removes files while
// the test looks.
std::set<std::string> files_of(const WinePrefix& prefix) {
  for (int walk = 0; walk < 100; ++walk) {
    if (auto files = walk_files_of(prefix)) return *std::move(files);
  }
  throw std::runtime_error("files kept going while drive C: was walked");
}

std::vector<std::string> added(const std::set<std::string>& before,
                               const std::set<std::string>& after) {
  std::vector<std::string> difference;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(difference));
  return difference;
}

bool has_file_ending(const std::vector<std::string>& files, const std::string& end) {
  return std::any_of(files.begin(), files.end(),
                     [&](const std::string& f) { return f.ends_with(end); });
}

// Nothing when the Windows build is not there at all, as in a fresh clone.
std::string installer() {
  std::error_code no_build;
  for (const auto& entry : fs::directory_iterator(TALVO_WINDOWS_BUILD, no_build)) {
    if (entry.path().filename().string().ends_with("-setup.exe")) return entry.path().string();
  }
  return {};
}

// What was there before and what is there after, both ways: nothing taken away,
// nothing left behind.
std::string changes(const std::set<std::string>& before, const std::set<std::string>& after) {
  const std::vector<std::string> left = added(before, after), taken = added(after, before);
  if (left.empty() && taken.empty()) return {};
  return "left behind: " + testing::PrintToString(left) +
         ", taken away: " + testing::PrintToString(taken);
}

// A host path of the prefix for a Windows path on its drive C:.
fs::path host_path(const WinePrefix& prefix, std::string windows_path) {
  std::replace(windows_path.begin(), windows_path.end(), '\\', '/');
  return prefix.path() / "drive_c" / windows_path.substr(windows_path.find('/') + 1);
}

const std::string desktop_key = "HKCU\\Control Panel\\Desktop";
const std::string uninstall_key =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\talvo";
// Another screen saver, chosen by the user before talvo came.
const std::string other_saver = "C:\\savers\\other.scr";

struct Mode {
  const char* option;
  const char* saver_place;  // where the saver lands, from drive C:
  const char* scope;        // the registry's root of the uninstall entry
};
constexpr Mode for_one_user{"/CurrentUser", "Programs/talvo/talvo.scr", "HKCU"};
constexpr Mode for_all{"/AllUsers", "windows/system32/talvo.scr", "HKLM"};

class Installer : public testing::Test {
 protected:
  void SetUp() override {
    if (!installer().empty()) return;
    const std::string missing = "no installer in '" TALVO_WINDOWS_BUILD "': make windows first";
    if (std::getenv("TALVO_WINDOWS_REQUIRED") != nullptr) FAIL() << missing;
    GTEST_SKIP() << missing;
  }

  // Runs a program of the prefix's (or the build's) to its end with status 0.
  void run(const std::string& program, const std::vector<std::string>& arguments) {
    WineRun wine(prefix_, nullptr, program, arguments);
    ASSERT_EQ(wine.exit_status(60s), 0) << program << ": " << wine.standard_error();
  }

  // The prefix as a user has it: the first start's processes ended, another saver
  // chosen, and an empty folder of the user's where talvo goes for one user.
  void set_up_the_users_prefix() {
    run("reg", {"add", desktop_key, "/v", "SCRNSAVE.EXE", "/d", other_saver, "/f"});
    fs::create_directories(host_path(prefix_, other_saver).parent_path());
    std::ofstream(host_path(prefix_, other_saver)) << "another saver";
    WineRun folder(prefix_, nullptr, "cmd", {"/c", "echo", "%LOCALAPPDATA%"});
    ASSERT_EQ(folder.exit_status(60s), 0);
    std::string local = folder.standard_output();
    local.erase(local.find_last_not_of("\r\n") + 1);
    fs::create_directories(host_path(prefix_, local) / "Programs");
    prefix_.wait_till_at_rest();
  }

  // Installs as `mode` says, and gives the uninstaller it put, from drive C:.
  std::string install(const Mode& mode, const std::set<std::string>& before) {
    run(installer(), {"/S", mode.option});
    const std::vector<std::string> installed = added(before, files_of(prefix_));
    for (const char* file :
         {"talvo/talvo.exe", "talvo/talvo-trace.exe", "talvo/README.txt", "talvo/LICENSE.txt",
          "talvo/uninstall.exe", "talvo/talvo.lnk", mode.saver_place}) {
      EXPECT_TRUE(has_file_ending(installed, file)) << file << " not installed";
    }
    return uninstaller_among(installed);
  }

  static std::string uninstaller_among(const std::vector<std::string>& installed) {
    const auto uninstaller =
        std::find_if(installed.begin(), installed.end(),
                     [](const std::string& f) { return f.ends_with("talvo/uninstall.exe"); });
    return uninstaller == installed.end() ? std::string() : *uninstaller;
  }

  // Uninstalls, and waits till its copy in the temporary folder has ended and gone.
  void uninstall(const Mode& mode, const std::string& uninstaller,
                 const std::set<std::string>& before) {
    ASSERT_FALSE(uninstaller.empty());
    run((prefix_.path() / "drive_c" / uninstaller).string(), {"/S", mode.option});
    EXPECT_TRUE(eventually([&] { return changes(before, files_of(prefix_)).empty(); }, 60s))
        << changes(before, files_of(prefix_));
    prefix_.wait_till_at_rest();
    EXPECT_EQ(registry_query(prefix_, mode.scope + uninstall_key).find("UninstallString"),
              std::string::npos);
  }

  WinePrefix prefix_;
};

class InstallerModes : public Installer, public testing::WithParamInterface<Mode> {};

// Installed twice over a user's own saver and folder, then uninstalled: the drive and
// the user's settings are as they were, the other saver the user's choice again.
TEST_P(InstallerModes, InstallsTwiceAndUninstallsLeavingAllAsItWas) {
  const Mode mode = GetParam();
  set_up_the_users_prefix();
  const std::set<std::string> before = files_of(prefix_);
  const std::string registry_before = registry_query(prefix_, desktop_key);
  ASSERT_NE(registry_before.find(other_saver), std::string::npos) << registry_before;

  install(mode, before);
  const std::string uninstaller = install(mode, before);
  // Apps and Add/Remove Programs show talvo's icon and its size.
  const std::string entry = registry_query(prefix_, mode.scope + uninstall_key);
  EXPECT_NE(entry.find("UninstallString"), std::string::npos) << entry;
  EXPECT_NE(entry.find("talvo\\talvo.exe,0\r\n"), std::string::npos) << entry;
  EXPECT_EQ(entry.find("EstimatedSize    REG_DWORD    0x0\r\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("EstimatedSize    REG_DWORD    0x"), std::string::npos) << entry;
  if (mode.option == for_one_user.option) {
    EXPECT_NE(registry_query(prefix_, desktop_key).find("talvo\\talvo.scr"), std::string::npos);
  }
  uninstall(mode, uninstaller, before);
  EXPECT_EQ(registry_query(prefix_, desktop_key), registry_before);
}

// The installer itself shows the program's icon and details.
TEST_F(Installer, CarriesTheIconAndTheVersion) {
  EXPECT_EQ(missing_icon_or_version(installer()), "");
}

// The zip beside the installer: its notes and licence with Windows' line ends, the
// notes saying how to check the download, whose SHA-256 is published beside it.
TEST_F(Installer, ZipHoldsWindowsTextsWithItsSumBeside) {
  const std::string zip = TALVO_WINDOWS_BUILD "/talvo-" TALVO_VERSION "-windows.zip";
  for (const char* text : {"README.txt", "LICENSE.txt"}) {
    const CommandResult unzipped =
        run_command({"unzip", "-p", zip, std::string("talvo-" TALVO_VERSION "/") + text},
                    {path_variable()}, 30s);
    ASSERT_EQ(unzipped.status, 0) << text;
    const std::string& bytes = unzipped.output;
    EXPECT_GT(std::count(bytes.begin(), bytes.end(), '\n'), 10) << text;
    for (std::size_t end = bytes.find('\n'); end != std::string::npos;
         end = bytes.find('\n', end + 1)) {
      ASSERT_TRUE(end > 0 && bytes[end - 1] == '\r') << text << ": a bare LF at byte " << end;
    }
    if (std::string(text) == "README.txt") {
      for (const char* said :
           {"SmartScreen", "certutil -hashfile talvo-" TALVO_VERSION "-windows.zip SHA256"}) {
        EXPECT_NE(bytes.find(said), std::string::npos) << said;
      }
    }
  }
  const CommandResult sum = run_command({"sha256sum", zip}, {path_variable()}, 30s);
  ASSERT_EQ(sum.status, 0);
  EXPECT_EQ(read_file(zip + ".sha256"),
            sum.output.substr(0, 64) + "  talvo-" TALVO_VERSION "-windows.zip\n");
}

INSTANTIATE_TEST_SUITE_P(ForOneUserAndForAll, InstallerModes,
                         testing::Values(for_one_user, for_all),
                         [](const testing::TestParamInfo<Mode>& mode) {
                           return std::string(mode.param.option + 1);
                         });

// The user's previous saver is put back only while it is there: a setting that named
// a file gone would leave the user with none that works.
TEST_F(Installer, UninstallPutsBackNoSaverThatIsGone) {
  set_up_the_users_prefix();
  const std::string uninstaller = install(for_one_user, files_of(prefix_));
  fs::remove(host_path(prefix_, other_saver));
  run((prefix_.path() / "drive_c" / uninstaller).string(), {"/S", for_one_user.option});
  prefix_.wait_till_at_rest();
  EXPECT_EQ(registry_query(prefix_, desktop_key).find("SCRNSAVE.EXE"), std::string::npos);
}

// A talvo.scr in the system folder that the installer did not put there is neither
// replaced nor taken away.
TEST_F(Installer, LeavesAForeignSaverInTheSystemFolder) {
  run("hostname", {});
  prefix_.wait_till_at_rest();
  const fs::path foreign = prefix_.path() / "drive_c/windows/system32/talvo.scr";
  std::ofstream(foreign) << "not talvo's";
  const std::set<std::string> before = files_of(prefix_);
  run(installer(), {"/S", for_all.option});
  EXPECT_TRUE(read_file(foreign) == "not talvo's") << "replaced";
  uninstall(for_all, uninstaller_among(added(before, files_of(prefix_))), before);
  EXPECT_TRUE(read_file(foreign) == "not talvo's") << "replaced or taken away";
}

}  // namespace
}  // namespace e2e
