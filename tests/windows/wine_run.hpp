#pragma once
// The Windows programs of the Windows build, run under Wine on an Xvfb of the test's
// own, in a Wine prefix of the test's own, linked from one that the cases share.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/picture.hpp"
#include "e2e/virtual_screen.hpp"
#include "support/process.hpp"

namespace e2e {

// Where the Windows build put its programs: talvo.exe, talvo.scr and the helpers.
std::filesystem::path windows_program(const std::string& name);

// Empty when the Windows build is there; otherwise what is missing.
std::string windows_build_missing();

// Standard input as the case wants it: the null device (a character device, so the
// console to Windows: keys come from the window), or a file of these bytes.
struct WineInput {
  std::optional<std::string> file_bytes;
};

// A prefix for one case, and the Wine processes in it, all gone with it.
class WinePrefix {
 public:
  WinePrefix() = default;
  WinePrefix(const WinePrefix&) = delete;
  WinePrefix& operator=(const WinePrefix&) = delete;
  ~WinePrefix();
  std::filesystem::path path() const { return directory_.path() / "prefix"; }
  // Returns once no Wine process runs in the prefix, its registry written out.
  void wait_till_at_rest() const;

 private:
  TemporaryDirectory directory_;
};

class WineRun {
 public:
  // Starts `program` with `arguments` under Wine in `prefix`; its standard output and
  // error go to files. Without a screen, the program has no display.
  WineRun(const WinePrefix& prefix, const VirtualScreen* screen, const std::string& program,
          const std::vector<std::string>& arguments, WineInput input = {},
          const std::vector<std::string>& environment = {});

  // The exit status once the program has ended within the time, or nothing.
  std::optional<int> exit_status(Milliseconds timeout = 20s);
  std::string standard_output() const;
  std::string standard_error() const;

 private:
  TemporaryDirectory directory_;
  ChildProcess wine_;
};

// What a Windows program of the build carries for Explorer and the taskbar, read
// back with wrestool: the desktop's icon (its 256 px PNG as it is, among six or more
// sizes) and this build's version details; empty if all is there, else what is not.
std::string missing_icon_or_version(const std::filesystem::path& program);

// The program's resources of one type, by wrestool's numbers (24: the manifest).
std::vector<std::string> windows_resources(const std::filesystem::path& program, int type);

// Runs the prefix's `reg query` on a key and gives what it printed, its message when
// there is no such key; throws when the query itself failed.
std::string registry_query(const WinePrefix& prefix, const std::string& key);

// The program's window as Wine made it: the picture is checked in it.
Rect picture_in(Rect window);

// Waits until the screenshot of `screen` shows, scaled onto `shown`, a grown figure of
// `visited` in the RGBI colours and nothing lit outside; empty if it does, else what
// is wrong with the last one.
std::string wait_for_figure_on(const VirtualScreen& screen, const FramePixels& visited, Rect shown,
                               Milliseconds timeout = 30s);

}  // namespace e2e
