#pragma once
// The command line of a Windows screen saver: /s to run, /p HWND to draw a preview
// into that window, /c to show the settings (/c:HWND owned by that window); no
// argument shows the settings too. Plain C++, so that its cases run anywhere.

#include <cstdint>
#include <optional>
#include <string>

namespace talvo {

struct SaverArguments {
  enum class Mode { run, preview, configure } mode;
  // The preview's window, or the settings' owner, as the handle's number; 0: none.
  std::uintptr_t window = 0;
};

// What a saver's command line asks, both forms (/p 1234 and /p:1234, - for /, any
// case); nothing when it is not one (then the program's own options apply).
// `error` says why a saver's command line was refused: a handle missing or not in
// decimal, or a word more than the mode takes.
std::optional<SaverArguments> saver_arguments(int argc, const char* const* argv,
                                              bool named_as_saver, std::string& error);

}  // namespace talvo
