// Stands in for the Screen Saver settings' preview: a window of its own, 400 x 300 at
// the screen's top-left corner, with a saver drawing into it.
//   preview_host SAVER FORM FOLDER
// starts SAVER with "/p HANDLE" (FORM "spaced") or "/p:HANDLE" (FORM "joined") and
// prints "child WxH" once the saver's window is inside, at the size it has; once the
// file FOLDER/resize appears, makes the window 640 x 480 and prints the child's size
// again once it has followed; once FOLDER/destroy appears, destroys the window and
// waits for the saver, printing "saver ended with N". The exit status is 0 when all
// went so, else 1.

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr int first_width = 400, first_height = 300;
constexpr int later_width = 640, later_height = 480;
constexpr DWORD saver_end_wait_ms = 20'000;
constexpr DWORD child_wait_ms = 30'000;

bool exists(const std::wstring& file) {
  return GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring wide(const char* text) {
  std::wstring out;
  for (; *text != '\0'; ++text) out.push_back(static_cast<wchar_t>(*text));
  return out;
}

HWND make_window() {
  WNDCLASSW description{};
  description.lpfnWndProc = DefWindowProcW;
  description.hInstance = GetModuleHandleW(nullptr);
  // A colour no picture has, so that a screenshot tells it from the saver's drawing.
  description.hbrBackground = CreateSolidBrush(RGB(200, 100, 50));
  description.lpszClassName = L"preview host";
  RegisterClassW(&description);
  return CreateWindowExW(0, L"preview host", L"preview host", WS_POPUP | WS_VISIBLE, 0, 0,
                         first_width, first_height, nullptr, nullptr, description.hInstance,
                         nullptr);
}

bool start_saver(const std::wstring& saver, bool joined, HWND window,
                 PROCESS_INFORMATION& saver_process) {
  const std::wstring handle = std::to_wstring(reinterpret_cast<std::uintptr_t>(window));
  std::wstring command = L"\"" + saver + L"\" /p" + (joined ? L":" : L" ") + handle;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  return CreateProcessW(saver.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &saver_process) != 0;
}

void pump_for(DWORD ms) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
}

// Waits with the window alive until the saver's window inside has that size, or any
// size when width is 0; prints it.
bool child_follows(HWND window, int width, int height) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < child_wait_ms) {
    const HWND child = FindWindowExW(window, nullptr, L"talvo", nullptr);
    RECT area{};
    if (child != nullptr && GetClientRect(child, &area) &&
        (width == 0 || (area.right == width && area.bottom == height))) {
      std::printf("child %ldx%ld\n", area.right, area.bottom);
      return true;
    }
    pump_for(20);
  }
  std::fputs("the saver's window did not follow its window's size\n", stderr);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: preview_host SAVER spaced|joined FOLDER\n", stderr);
    return 2;
  }
  const std::wstring folder = wide(argv[3]);
  const HWND window = make_window();
  PROCESS_INFORMATION saver{};
  if (window == nullptr ||
      !start_saver(wide(argv[1]), std::string(argv[2]) == "joined", window, saver)) {
    std::fputs("cannot make the window or start the saver\n", stderr);
    return 1;
  }
  if (!child_follows(window, 0, 0)) return 1;
  bool resized = false;
  while (!exists(folder + L"/destroy")) {
    if (!resized && exists(folder + L"/resize")) {
      SetWindowPos(window, nullptr, 0, 0, later_width, later_height, SWP_NOMOVE | SWP_NOZORDER);
      if (!child_follows(window, later_width, later_height)) return 1;
      resized = true;
    }
    pump_for(20);
  }
  DestroyWindow(window);
  if (WaitForSingleObject(saver.hProcess, saver_end_wait_ms) != WAIT_OBJECT_0) {
    std::fputs("the saver went on after its window was destroyed\n", stderr);
    TerminateProcess(saver.hProcess, 1);
    return 1;
  }
  DWORD status = 0;
  GetExitCodeProcess(saver.hProcess, &status);
  std::printf("saver ended with %lu\n", status);
  return 0;
}
