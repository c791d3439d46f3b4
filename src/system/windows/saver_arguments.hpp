#pragma once
// The command line of a Windows screen saver: /s to run, /p HWND to draw a preview
// into that window, /c to show the settings; no argument shows the settings too.

#include <windows.h>

#include <optional>
#include <string>

namespace talvo {

struct SaverArguments {
  enum class Mode { run, preview, configure } mode;
  HWND window = nullptr;  // the preview's window, or the settings' owner
};

// What a saver's command line asks, both forms (/p 1234 and /p:1234, - for /, any
// case); nothing when it is not one (then the program's own options apply).
// `error` says why a saver's command line was refused: /p without a window.
std::optional<SaverArguments> saver_arguments(int argc, const char* const* argv,
                                              bool named_as_saver, std::string& error);

}  // namespace talvo
