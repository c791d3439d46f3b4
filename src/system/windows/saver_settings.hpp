#pragma once
// The screen saver's one setting, its pace, kept per user in the registry
// (HKEY_CURRENT_USER\Software\talvo, value Pace: points a second, 0 for full speed).

#include <windows.h>

#include <cstdint>
#include <optional>

namespace talvo {

// A figure that visibly grows, as a saver should show it, unless the user chose.
inline constexpr std::uint64_t default_saver_pace = 20'000;

// The pace the user chose, the default where none was stored; nothing for full speed.
std::optional<std::uint64_t> saved_saver_pace();

// Shows the settings dialog, owned by `owner` (may be null), and stores the pace
// chosen when it is closed with OK. Gives the exit status: 0, or 1 when the dialog
// or the registry failed.
int show_saver_settings(HWND owner);

}  // namespace talvo
