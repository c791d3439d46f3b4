/*
 * Starts Windows programs through the launcher in TALVO_WINE_RUN and gives the tests what they
 * check. A WineRun keeps a child process and a directory holding its streams as files, so its
 * output can be read while it still runs; stopping a prefix, waiting for it and querying its
 * registry are commands run to their end under a time limit. Both ways take their environment from
 * wine_environment. The figure check at the end polls screenshots and keeps the last mismatch as
 * its answer.
 */
#include "wine_run.hpp"

#include <fcntl.h>
#include <sys/wait.h>

#include <fstream>

#include "display/layout.hpp"
#include "e2e/expected_figure.hpp"

namespace e2e {
namespace {

std::vector<std::string> wine_command(const WinePrefix& prefix, const std::string& program) {
  return {TALVO_WINE_RUN, prefix.path().string(), program};
}

// A null screen leaves TALVO_WINE_DISPLAY out altogether rather than setting it empty. The home
// directory is only named here, so the caller must keep it alive while the program runs.
std::vector<std::string> wine_environment(const VirtualScreen* screen,
                                          const TemporaryDirectory& home,
                                          const std::vector<std::string>& extra) {
  // Making a prefix takes seconds: the cases link theirs from one they share.
  std::vector<std::string> environment{path_variable(), "HOME=" + home.path().string(),
                                       "TALVO_WINE_TEMPLATE=" TALVO_WINE_TEMPLATE};
  if (screen != nullptr) {
    const std::string display = screen->display_variable();
    // The launcher gets the bare value: "DISPLAY=:7" becomes ":7".
    environment.push_back("TALVO_WINE_DISPLAY=" + display.substr(display.find('=') + 1));
  }
  environment.insert(environment.end(), extra.begin(), extra.end());
  return environment;
}

// Opens the three streams in the order 0, 1, 2, which the indexes in the return line rely on, so
// `held` must come in empty. The redirects carry plain descriptor numbers; `held` owns them.
std::vector<Redirect> streams(const TemporaryDirectory& directory, const WineInput& input,
                              std::vector<UniqueFd>& held) {
  if (input.file_bytes) {
    std::ofstream(directory.path() / "input", std::ios::binary) << *input.file_bytes;
    held.push_back(open_file(directory.path() / "input", O_RDONLY));
  } else {
    held.push_back(open_file("/dev/null", O_RDONLY));
  }
  held.push_back(open_file(directory.path() / "output", O_WRONLY | O_CREAT | O_TRUNC));
  held.push_back(open_file(directory.path() / "error", O_WRONLY | O_CREAT | O_TRUNC));
  return {{0, held[0].get()}, {1, held[1].get()}, {2, held[2].get()}};
}

ChildProcess start_wine(const WinePrefix& prefix, const TemporaryDirectory& directory,
                        const VirtualScreen* screen, const std::string& program,
                        const std::vector<std::string>& arguments, const WineInput& input,
                        const std::vector<std::string>& environment) {
  std::vector<std::string> command = wine_command(prefix, program);
  command.insert(command.end(), arguments.begin(), arguments.end());
  // Lives until the child has been constructed; closing these earlier would leave the redirects
  // naming closed descriptors.
  std::vector<UniqueFd> held;
  const std::vector<Redirect> redirects = streams(directory, input, held);
  return ChildProcess(command, wine_environment(screen, directory, environment), redirects);
}

}  // namespace

std::filesystem::path windows_program(const std::string& name) {
  return std::filesystem::path(TALVO_WINDOWS_BUILD) / name;
}

std::string windows_build_missing() {
  if (std::filesystem::exists(windows_program("talvo.scr"))) return {};
  return "no Windows build in '" TALVO_WINDOWS_BUILD "': build the windows preset first";
}

// The stop command runs before directory_ is destroyed, while the prefix still exists. Making the
// temporary home is inside the try too, since an exception leaving a destructor would end the
// whole test program.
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

// directory_ is declared before wine_, so it exists when start_wine puts the stream files in it,
// and it outlasts the child process object on destruction.
WineRun::WineRun(const WinePrefix& prefix, const VirtualScreen* screen, const std::string& program,
                 const std::vector<std::string>& arguments, WineInput input,
                 const std::vector<std::string>& environment)
    : wine_(start_wine(prefix, directory_, screen, program, arguments, input, environment)) {}

std::optional<int> WineRun::exit_status(Milliseconds timeout) {
  const std::optional<int> status = wine_.wait_for_exit(timeout);
  // A program ended by a signal gives nothing, just as one still running at the timeout does.
  if (!status || !WIFEXITED(*status)) return std::nullopt;
  return WEXITSTATUS(*status);
}

std::string WineRun::standard_output() const { return read_file(directory_.path() / "output"); }
std::string WineRun::standard_error() const { return read_file(directory_.path() / "error"); }

std::string registry_query(const WinePrefix& prefix, const std::string& key) {
  const TemporaryDirectory home;
  std::vector<std::string> command = wine_command(prefix, "reg");
  command.insert(command.end(), {"query", key});
  // Joining standard error to the output lets the caller, or the exception below, see reg's own
  // message.
  const CommandResult result =
      run_command(command, wine_environment(nullptr, home, {}), 60s, /*join_error=*/true);
  // 1 is reg's "no such key"; anything else means the query itself did not run.
  if (!WIFEXITED(result.status) || WEXITSTATUS(result.status) > 1) {
    throw std::runtime_error("reg query " + key + " failed: " + result.output);
  }
  return result.output;
}

// Moves the layout's rectangle, which is relative to the window, to screen coordinates: a picture
// at x 80 in a window at x 100 starts at 180.
Rect picture_in(Rect window) {
  const talvo::ScreenRect r = talvo::picture_rect(window.width, window.height);
  return {window.x + r.x, window.y + r.y, r.width, r.height};
}

std::string wait_for_figure_on(const VirtualScreen& screen, const FramePixels& visited, Rect shown,
                               Milliseconds timeout) {
  std::string wrong = "no screenshot taken";
  eventually(
      [&] {
        const Picture picture = screen.screenshot();
        // The checks run from the figure to the colours to the surroundings, each only if the one
        // before passed, so the message names the first that failed. Every attempt overwrites it,
        // and a timeout returns the latest.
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
