// The Windows program, also its screen saver (the same program named talvo.scr):
// start-up, then the driver on the real services until they end it.

#include <fmt/format.h>
#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "figure/arith/arith.hpp"
#include "figure/driver.hpp"
#include "system/program_options.hpp"
#include "system/startup.hpp"
#include "system/windows/saver_arguments.hpp"
#include "system/windows/saver_settings.hpp"
#include "system/windows/standard_streams.hpp"
#include "system/windows/windows_services.hpp"

namespace talvo {
namespace {

constexpr int refused = 2;

// Windows runs a screen saver by its .scr name, with no argument to show the settings.
bool named_as_saver() {
  std::wstring path(MAX_PATH, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  const std::wstring_view name(path.data(), length);
  return name.size() > 4 &&
         CompareStringOrdinal(name.data() + name.size() - 4, 4, L".scr", 4, TRUE) == CSTR_EQUAL;
}

HWND window_of(std::uint64_t handle) {
  return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
}

// The command line as the user typed it, each word in UTF-8: the narrow one would
// have the system's code page make ASCII of full-width letters and dashes.
class Utf8CommandLine {
 public:
  Utf8CommandLine() {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; wide != nullptr && i < count; ++i) words_.push_back(utf8(wide[i]));
    LocalFree(wide);
    for (const std::string& word : words_) pointers_.push_back(word.c_str());
  }
  Utf8CommandLine(const Utf8CommandLine&) = delete;
  Utf8CommandLine& operator=(const Utf8CommandLine&) = delete;

  int argc() const { return static_cast<int>(pointers_.size()); }
  const char* const* argv() const { return pointers_.data(); }

 private:
  static std::string utf8(const wchar_t* word) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, word, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(std::max(size, 1)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, word, -1, text.data(), size, nullptr, nullptr);
    text.resize(text.size() - 1);  // the terminating zero
    return text;
  }

  std::vector<std::string> words_;
  std::vector<const char*> pointers_;
};

// What to run, or the exit status once the command line has been answered.
struct Run {
  ProgramOptions options;
  Showing showing;
  TerminalStreams terminals;
  std::optional<int> exit_status;
};

// A saver reads neither keys as a program does nor standard input, and has no key to
// answer the error prompt with; its pace is the user's.
Run saver_run(const SaverArguments& saver) {
  Run run;
  if (saver.mode == SaverArguments::Mode::configure) {
    run.exit_status = show_saver_settings(window_of(saver.window));
    return run;
  }
  run.options.pace = saved_saver_pace();
  run.showing = saver.mode == SaverArguments::Mode::preview
                    ? Showing{ScreenKind::preview, window_of(saver.window)}
                    : Showing{ScreenKind::saver, nullptr};
  run.terminals = {.input = true, .output = false};
  return run;
}

// A shortcut's program has no console for its help or a refusal: a message box shows
// them then.
CommandLine answered_command_line(int argc, const char* const* argv) {
  const CaughtCStreams caught;
  return read_command_line(argc, argv, nullptr, HelpPlatform::windows);
}

// --window-id names a preview's window here, and --root the saver on every monitor.
Run program_run(int argc, const char* const* argv) {
  const CommandLine command_line = answered_command_line(argc, argv);
  Run run{command_line.options, {}, TerminalStreams::of_this_process(), command_line.exit_status};
  const ProgramOptions& options = run.options;
  if (options.window_keys) run.terminals.input = true;
  if (options.saver_window) {
    run.showing = *options.saver_window == 0
                      ? Showing{ScreenKind::saver, nullptr}
                      : Showing{ScreenKind::preview, window_of(*options.saver_window)};
    run.terminals = {.input = true, .output = false};
  } else if (options.window) {
    run.showing.kind = ScreenKind::window;
  }
  return run;
}

// A handle that names no window is refused here, where a window can be looked for.
std::string window_missing(const SaverArguments& saver) {
  if (saver.window == 0 || IsWindow(window_of(saver.window))) return {};
  return fmt::format(
      "there is no window {} to {}", saver.window,
      saver.mode == SaverArguments::Mode::preview ? "draw the preview in" : "own the settings");
}

Run read_run(int argc, const char* const* argv) {
  std::string error;
  const std::optional<SaverArguments> saver = saver_arguments(argc, argv, named_as_saver(), error);
  if (saver && error.empty()) error = window_missing(*saver);
  if (!error.empty()) {
    write_standard_error(fmt::format("talvo: {}\n", error));
    Run refusal;
    refusal.exit_status = refused;
    return refusal;
  }
  return saver ? saver_run(*saver) : program_run(argc, argv);
}

}  // namespace
}  // namespace talvo

int main() {
  using namespace talvo;
  use_the_starting_console();
  const Utf8CommandLine command_line;
  const Run run = read_run(command_line.argc(), command_line.argv());
  if (run.exit_status) {
    show_kept_output(*run.exit_status == 0 ? KeptOutput::answer : KeptOutput::error);
    return *run.exit_status;
  }
  try {
    const No87Request no87 = no87_request(std::getenv("NO87"));
    write_standard_output(no87.notice);
    // Never returns: the services end the program, normally or with an error report,
    // by throwing ProgramEnd.
    const ArithKind kind = run.options.arith.value_or(choose_arith(no87.software));
    with_arith(kind, [&](auto& arith) {
      WindowsServices services(arith, run.options, run.showing, run.terminals);
      ProgramState state;
      RandomState random;
      run_program(state, random, arith, services);
    });
  } catch (const ProgramEnd& end) {
    return end.status;
  } catch (const std::bad_alloc&) {
    write_standard_output("\r\nOut of memory\r\n");
  } catch (const std::system_error& failure) {
    write_standard_error(fmt::format("talvo: {}\n", failure.what()));
  }
  show_kept_output();
  return 1;  // start-up failed
}
