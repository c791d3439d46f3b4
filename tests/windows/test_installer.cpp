// The Windows installer run silently under Wine, for one user and for all: it puts
// the programs, the saver and the Start-menu entries in place, and its uninstaller
// takes away everything it put.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "wine_run.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Every file and folder under the prefix's drive C:, as paths from it, or nothing if
// one went while the walk ran. The temporary folders are left out: the uninstaller
// runs from a copy of itself there, which Windows removes once it has ended. A link
// is named as itself, never by where it leads: the user's folders link to each run's
// own home, which comes and goes.
std::optional<std::set<std::string>> walk_files_of(const WinePrefix& prefix) {
  const fs::path drive = prefix.path() / "drive_c";
  std::set<std::string> files;
  std::error_code gone;
  for (auto entry = fs::recursive_directory_iterator(drive, gone); entry != fs::end(entry);
       entry.increment(gone)) {
    if (gone) return std::nullopt;
    const std::string path = entry->path().lexically_relative(drive).string();
    if (entry->path().filename() == "Temp" || entry->path().filename() == "temp") {
      entry.disable_recursion_pending();
      continue;
    }
    files.insert(path);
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

struct Mode {
  const char* option;
  const char* saver_place;  // where the saver lands, from drive C:
};

class Installer : public testing::TestWithParam<Mode> {
 protected:
  void SetUp() override {
    if (!installer().empty()) return;
    const std::string missing = "no installer in '" TALVO_WINDOWS_BUILD "': make windows first";
    if (std::getenv("TALVO_WINDOWS_REQUIRED") != nullptr) FAIL() << missing;
    GTEST_SKIP() << missing;
  }

  WinePrefix prefix_;
};

TEST_P(Installer, InstallsAndUninstallsLeavingNothingBehind) {
  const Mode mode = GetParam();
  {
    WineRun warm_up(prefix_, nullptr, "hostname", {});  // the prefix, as it is before
    ASSERT_EQ(warm_up.exit_status(60s), 0);
  }
  prefix_.wait_till_at_rest();  // Wine's own processes of the first start end, too
  const std::set<std::string> before = files_of(prefix_);
  const std::string registry_before = registry_query(prefix_, "HKCU\\Control Panel\\Desktop");
  ASSERT_NE(registry_before.find("HKEY_CURRENT_USER\\Control Panel\\Desktop\r\n"),
            std::string::npos)
      << registry_before;

  WineRun install(prefix_, nullptr, installer(), {"/S", mode.option});
  ASSERT_EQ(install.exit_status(60s), 0) << install.standard_error();
  const std::vector<std::string> installed = added(before, files_of(prefix_));
  for (const char* file :
       {"talvo/talvo.exe", "talvo/talvo-trace.exe", "talvo/README.txt", "talvo/LICENSE.txt",
        "talvo/uninstall.exe", "talvo/talvo.lnk", mode.saver_place}) {
    EXPECT_TRUE(has_file_ending(installed, file)) << file << " not installed";
  }
  const std::string uninstall_key =
      "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\talvo";
  const std::string scope = std::string(mode.option) == "/AllUsers" ? "HKLM" : "HKCU";
  EXPECT_NE(registry_query(prefix_, scope + uninstall_key).find("UninstallString"),
            std::string::npos);

  const auto uninstaller =
      std::find_if(installed.begin(), installed.end(),
                   [](const std::string& f) { return f.ends_with("talvo/uninstall.exe"); });
  ASSERT_NE(uninstaller, installed.end());
  WineRun uninstall(prefix_, nullptr, (prefix_.path() / "drive_c" / *uninstaller).string(),
                    {"/S", mode.option});
  ASSERT_EQ(uninstall.exit_status(60s), 0) << uninstall.standard_error();
  // It goes on from its copy in the temporary folder once the first has ended.
  EXPECT_TRUE(eventually([&] { return added(before, files_of(prefix_)).empty(); }, 60s))
      << "left behind: " << testing::PrintToString(added(before, files_of(prefix_)));
  prefix_.wait_till_at_rest();
  EXPECT_EQ(registry_query(prefix_, scope + uninstall_key).find("UninstallString"),
            std::string::npos);
  EXPECT_EQ(registry_query(prefix_, "HKCU\\Control Panel\\Desktop"), registry_before);
}

INSTANTIATE_TEST_SUITE_P(ForOneUserAndForAll, Installer,
                         testing::Values(Mode{"/CurrentUser", "Programs/talvo/talvo.scr"},
                                         Mode{"/AllUsers", "windows/system32/talvo.scr"}),
                         [](const testing::TestParamInfo<Mode>& mode) {
                           return std::string(mode.param.option + 1);
                         });

}  // namespace
}  // namespace e2e
