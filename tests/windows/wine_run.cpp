/*
 * Starts Windows programs under Wine for the test cases and reads back what they leave: exit
 * status, output, resources, registry values and the picture on the screen. Each Wine command goes
 * through TALVO_WINE_RUN, with the prefix's path as its first argument and an environment from
 * wine_environment. A WineRun sends the program's streams to files in its own directory, so a case
 * can read them while the program still runs. The checks give an empty string for success and
 * otherwise words for the test's message.
 */
#include "wine_run.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>

#include "display/layout.hpp"
#include "e2e/expected_figure.hpp"
#include "system/version.hpp"

namespace e2e {
namespace {

// The program's own arguments must be appended behind these three words. WinePrefix puts --stop or
// --wait where the program stands here.
std::vector<std::string> wine_command(const WinePrefix& prefix, const std::string& program) {
  return {TALVO_WINE_RUN, prefix.path().string(), program};
}

std::vector<std::string> wine_environment(const VirtualScreen* screen,
                                          const TemporaryDirectory& home,
                                          const std::vector<std::string>& extra) {
  // Making a prefix takes seconds: the cases link theirs from one they share.
  std::vector<std::string> environment{path_variable(), "HOME=" + home.path().string(),
                                       "TALVO_WINE_TEMPLATE=" TALVO_WINE_TEMPLATE};
  if (screen != nullptr) {
    const std::string display = screen->display_variable();
    // Only the value after the first '=' is passed on under the new name: DISPLAY=:99 would become
    // TALVO_WINE_DISPLAY=:99.
    environment.push_back("TALVO_WINE_DISPLAY=" + display.substr(display.find('=') + 1));
  }
  environment.insert(environment.end(), extra.begin(), extra.end());
  return environment;
}

// The redirects carry bare descriptor numbers, so `held` must outlive the start of the child. It
// must also arrive empty, since 0, 1 and 2 index it in the order of the pushes.
std::vector<Redirect> streams(const TemporaryDirectory& directory, const WineInput& input,
                              std::vector<UniqueFd>& held) {
  // An empty string is still a file, one that ends at the first read; only an unset value means
  // the null device.
  if (input.file_bytes) {
    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // it is opened for reading.
    std::ofstream(directory.path() / "input", std::ios::binary) << *input.file_bytes;
    held.push_back(open_file(directory.path() / "input", O_RDONLY));
  } else {
    held.push_back(open_file("/dev/null", O_RDONLY));
  }
  held.push_back(open_file(directory.path() / "output", O_WRONLY | O_CREAT | O_TRUNC));
  held.push_back(open_file(directory.path() / "error", O_WRONLY | O_CREAT | O_TRUNC));
  return {{0, held[0].get()}, {1, held[1].get()}, {2, held[2].get()}};
}

// `directory` is both the program's HOME and the place of its stream files. The child is
// constructed before `held` is destroyed on return, so the descriptors are open when it starts.
ChildProcess start_wine(const WinePrefix& prefix, const TemporaryDirectory& directory,
                        const VirtualScreen* screen, const std::string& program,
                        const std::vector<std::string>& arguments, const WineInput& input,
                        const std::vector<std::string>& environment) {
  std::vector<std::string> command = wine_command(prefix, program);
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<UniqueFd> held;
  const std::vector<Redirect> redirects = streams(directory, input, held);
  return ChildProcess(command, wine_environment(screen, directory, environment), redirects);
}

// Windows' resource types RT_ICON and RT_VERSION. Each size of an icon is an RT_ICON resource of
// its own.
constexpr int icon_type = 3, version_type = 16;

// The ASCII of a version resource's UTF-16 text, cut at its zeros and at the
// lengths and types between its entries: each key is followed by its value.
std::vector<std::string> version_words(const std::string& resource) {
  // There is always a last word to add to; the final one may stay empty.
  std::vector<std::string> words(1);
  for (std::size_t i = 0; i < resource.size(); i += 2) {
    // Text is taken two bytes at a time, low byte first: 50 00 61 00 00 00 gives "Pa". A length
    // that looks like a character, such as 0x0034, leaves a stray "4", but the type before the
    // next key cuts it off from that key.
    if (resource[i] >= ' ' && resource[i + 1] == '\0') {
      words.back().push_back(resource[i]);
    } else if (!words.back().empty()) {
      words.emplace_back();
    }
  }
  return words;
}

std::string missing_version(const std::string& resource) {
  const std::vector<std::string> words = version_words(resource);
  for (const auto& [key, value] : {std::pair<std::string, std::string>{"ProductName", "talvo"},
                                   {"ProductVersion", TALVO_VERSION},
                                   {"FileVersion", TALVO_VERSION}}) {
    const auto found = std::find(words.begin(), words.end(), key);
    // The end is tested before found[1] is read, as a key may be the last word.
    if (found == words.end() || found + 1 == words.end() || found[1] != value) {
      return fmt::format("no {} {} in the version details", key, value);
    }
  }
  // Only the key is looked for here; the description's text is free.
  return std::find(words.begin(), words.end(), "FileDescription") == words.end()
             ? "no FileDescription in the version details"
             : "";
}

}  // namespace

// wrestool writes each resource to a file in a fresh directory. The order of directory_iterator is
// unspecified, so callers must not count on the order of the list.
std::vector<std::string> windows_resources(const std::filesystem::path& program, int type) {
  const TemporaryDirectory directory;
  const CommandResult result =
      run_command({"wrestool", "--extract", "--raw", "--type=" + std::to_string(type),
                   "--output=" + directory.path().string(), program},
                  {path_variable()}, 30s, /*join_error=*/true);
  if (result.status != 0) throw std::runtime_error("wrestool failed: " + result.output);
  std::vector<std::string> resources;
  for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
    resources.push_back(read_file(entry.path()));
  }
  return resources;
}

std::string missing_icon_or_version(const std::filesystem::path& program) {
  const std::vector<std::string> icons = windows_resources(program, icon_type);
  if (icons.size() < 6) return fmt::format("{} icon sizes", icons.size());
  // Compared byte for byte: the same image encoded anew would not match.
  if (std::find(icons.begin(), icons.end(), read_file(TALVO_DESKTOP_ICON)) == icons.end()) {
    return "not the desktop's icon";
  }
  const std::vector<std::string> versions = windows_resources(program, version_type);
  if (versions.size() != 1) return fmt::format("{} version resources", versions.size());
  return missing_version(versions.front());
}

std::filesystem::path windows_program(const std::string& name) {
  return std::filesystem::path(TALVO_WINDOWS_BUILD) / name;
}

// talvo.scr stands for the whole build; the other programs are not looked for.
std::string windows_build_missing() {
  if (std::filesystem::exists(windows_program("talvo.scr"))) return {};
  return "no Windows build in '" TALVO_WINDOWS_BUILD "': build the windows preset first";
}

// The body runs before directory_ is destroyed, so Wine is told to stop while its prefix still
// exists. An exception leaving a destructor would end the test program, hence the catch.
WinePrefix::~WinePrefix() {
  try {
    const TemporaryDirectory home;
    run_command({TALVO_WINE_RUN, path().string(), "--stop"}, wine_environment(nullptr, home, {}),
                30s);
  } catch (const std::exception&) {  // the directory goes all the same
  }
}

void WinePrefix::wait_till_at_rest() const {
  const TemporaryDirectory home;
  run_command({TALVO_WINE_RUN, path().string(), "--wait"}, wine_environment(nullptr, home, {}),
              60s);
}

// start_wine uses directory_ while wine_ is being initialised, so directory_ must stay declared
// before wine_.
WineRun::WineRun(const WinePrefix& prefix, const VirtualScreen* screen, const std::string& program,
                 const std::vector<std::string>& arguments, WineInput input,
                 const std::vector<std::string>& environment)
    : wine_(start_wine(prefix, directory_, screen, program, arguments, input, environment)) {}

std::optional<int> WineRun::exit_status(Milliseconds timeout) {
  const std::optional<int> status = wine_.wait_for_exit(timeout);
  // Nothing is returned both for a program still running and for one ended by a signal. Cases ask
  // again after the end, so wait_for_exit has to repeat the status.
  if (!status || !WIFEXITED(*status)) return std::nullopt;
  return WEXITSTATUS(*status);
}

std::string WineRun::standard_output() const { return read_file(directory_.path() / "output"); }
std::string WineRun::standard_error() const { return read_file(directory_.path() / "error"); }

std::string registry_query(const WinePrefix& prefix, const std::string& key) {
  const TemporaryDirectory home;
  std::vector<std::string> command = wine_command(prefix, "reg");
  command.insert(command.end(), {"query", key});
  const CommandResult result =
      run_command(command, wine_environment(nullptr, home, {}), 60s, /*join_error=*/true);
  // 1 is reg's "no such key"; anything else means the query itself did not run.
  if (!WIFEXITED(result.status) || WEXITSTATUS(result.status) > 1) {
    throw std::runtime_error("reg query " + key + " failed: " + result.output);
  }
  return result.output;
}

Rect picture_in(Rect window) {
  const talvo::ScreenRect r = talvo::picture_rect(window.width, window.height);
  // picture_rect knows only a size, so the window's corner is added: a 640x480 window at x 640
  // gives a picture starting at x 640, not 0.
  return {window.x + r.x, window.y + r.y, r.width, r.height};
}

std::string wait_for_figure_on(const VirtualScreen& screen, const FramePixels& visited, Rect shown,
                               Milliseconds timeout) {
  std::string wrong = "no screenshot taken";
  eventually(
      [&] {
        const Picture picture = screen.screenshot();
        // Each look replaces the last verdict, and the later checks run only while nothing is
        // wrong, so the first fault found is the one reported.
        wrong = how_unlike(lit_frame_pixels(picture, shown), visited);
        if (wrong.empty() && count_non_rgbi(picture) != 0) wrong = "colours outside the RGBI set";
        if (wrong.empty() && count_lit_outside(picture, shown) != 0)
          wrong = "lit outside the picture";
        return wrong.empty();
      },
      timeout);
  return wrong;
}

}  // namespace e2e
