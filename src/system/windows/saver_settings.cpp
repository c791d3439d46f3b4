/*
 * Keeps the pace as one DWORD in the user's registry and lets the user pick it from a fixed list
 * in a modal dialog. The dialog procedure selects the stored pace when it opens and writes the
 * chosen one on OK, then ends with a code that show_saver_settings turns into the exit status.
 * Nothing is cached: saved_saver_pace reads the registry at each call.
 */
#include "system/windows/saver_settings.hpp"

#include <array>
#include <iterator>

#include "system/windows/saver_settings_dialog.h"

namespace talvo {
namespace {

constexpr wchar_t settings_key[] = L"Software\\talvo";
constexpr wchar_t pace_value[] = L"Pace";

struct PaceChoice {
  const wchar_t* name;
  DWORD points_per_second;  // 0: full speed
};

// An entry's position here is also its index in the dialog's list, so the list must keep the order
// in which the names are added, unsorted.
constexpr std::array<PaceChoice, 4> choices{{
    {L"Slow: 5,000 points a second", 5'000},
    {L"Gentle: 20,000 points a second", static_cast<DWORD>(default_saver_pace)},
    {L"Brisk: 200,000 points a second", 200'000},
    {L"As fast as the machine computes", 0},
}};

std::optional<DWORD> stored_pace() {
  DWORD pace = 0, size = sizeof(pace);
  // The type filter makes a value that is not a DWORD fail like an absent one, so both lead to the
  // default.
  if (RegGetValueW(HKEY_CURRENT_USER, settings_key, pace_value, RRF_RT_REG_DWORD, nullptr, &pace,
                   &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  return pace;
}

bool store_pace(DWORD pace) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, settings_key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const LSTATUS status = RegSetValueExW(key, pace_value, 0, REG_DWORD,
                                        reinterpret_cast<const BYTE*>(&pace), sizeof(pace));
  // The status is held until the key is closed, so a failed write leaks no handle.
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

// The choice nearest the stored pace, so that a value set by hand still shows one.
LRESULT choice_of(DWORD pace) {
  for (std::size_t i = 0; i < choices.size(); ++i) {
    if (choices[i].points_per_second == pace) return static_cast<LRESULT>(i);
  }
  // Index 1 is the default pace's entry: 20,000 matches it above, and a stored 7,000, which
  // matches none, selects it too.
  return 1;
}

INT_PTR CALLBACK dialog_procedure(HWND dialog, UINT message, WPARAM w, LPARAM) {
  const HWND list = GetDlgItem(dialog, TALVO_PACE_LIST);
  switch (message) {
    case WM_INITDIALOG:
      for (const PaceChoice& choice : choices) {
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(choice.name));
      }
      SendMessageW(list, CB_SETCURSEL,
                   static_cast<WPARAM>(
                       choice_of(stored_pace().value_or(static_cast<DWORD>(default_saver_pace)))),
                   0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(w) == IDOK) {
        const auto chosen = static_cast<std::size_t>(SendMessageW(list, CB_GETCURSEL, 0, 0));
        // With nothing selected the list answers CB_ERR, -1, which becomes a huge std::size_t and
        // fails the bounds test, so nothing is stored and the dialog ends with IDABORT.
        const bool stored =
            chosen < choices.size() && store_pace(choices[chosen].points_per_second);
        EndDialog(dialog, stored ? IDOK : IDABORT);
        return TRUE;
      }
      if (LOWORD(w) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

std::optional<std::uint64_t> saved_saver_pace() {
  const DWORD pace = stored_pace().value_or(static_cast<DWORD>(default_saver_pace));
  // A stored 0 means full speed and becomes nullopt; an absent value has already become the
  // default.
  if (pace == 0) return std::nullopt;
  return pace;
}

int show_saver_settings(HWND owner) {
  const INT_PTR result =
      DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(TALVO_SETTINGS_DIALOG), owner,
                      dialog_procedure, 0);
  // Cancelling is no failure; IDABORT and DialogBoxParamW's own failure values, 0 and -1, give 1.
  return result == IDOK || result == IDCANCEL ? 0 : 1;
}

}  // namespace talvo
