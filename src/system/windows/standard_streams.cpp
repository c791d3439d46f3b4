#include "system/windows/standard_streams.hpp"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

namespace talvo {
namespace {

constexpr DWORD input_poll_ms = 5;
// More than the longest answer, the help, so that writing it never waits for a reader.
constexpr DWORD caught_bytes = 1 << 16;

bool present(HANDLE stream) { return stream != nullptr && stream != INVALID_HANDLE_VALUE; }

bool is_console(DWORD which) {
  const HANDLE stream = GetStdHandle(which);
  return !present(stream) || GetFileType(stream) == FILE_TYPE_CHAR;
}

bool write_all(HANDLE stream, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    // WriteFile takes a DWORD length and may write less than asked, so at most 1 MiB goes out at a
    // time and the loop moves on by what was written.
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 20));
    if (!WriteFile(stream, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

std::string& kept_output() {
  // Built at first use, so a write during another file's static initialisation finds it ready.
  static std::string kept;
  return kept;
}

void keep(std::string_view bytes) noexcept {
  try {
    kept_output().append(bytes);
  } catch (...) {  // out of memory: the words are lost, the program goes on
  }
}

void write_to(DWORD which, std::string_view bytes) noexcept {
  const HANDLE stream = GetStdHandle(which);
  if (present(stream)) {
    write_all(stream, bytes);
  } else {
    keep(bytes);
  }
}

// A pipe says how much it holds and whether its writer has gone, so a read of it
// never waits; a file or a device is read at once.
InputByte read_one_byte(HANDLE stream, DWORD type) {
  if (type == FILE_TYPE_PIPE) {
    DWORD waiting = 0;
    // The peek fails once the writer has closed its end and the pipe is drained, which is the end
    // of input; zero bytes waiting only means not yet.
    if (!PeekNamedPipe(stream, nullptr, 0, nullptr, &waiting, nullptr)) {
      return {InputByte::Outcome::end_of_input};
    }
    if (waiting == 0) return {InputByte::Outcome::nothing_yet};
  }
  std::uint8_t byte = 0;
  DWORD read = 0;
  if (!ReadFile(stream, &byte, 1, &read, nullptr) || read == 0) {
    return {InputByte::Outcome::end_of_input};
  }
  return {InputByte::Outcome::byte, byte};
}

// Standard output or error made the console, for both Win32 and the C library.
void take_console_for(DWORD which, FILE* stream) {
  const HANDLE console =
      CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (!present(console)) return;
  // The handle stays open on purpose: from here on it is the process's standard handle.
  SetStdHandle(which, console);
  [[maybe_unused]] FILE* reopened = std::freopen("CONOUT$", "w", stream);
}

}  // namespace

void use_the_starting_console() {
  // Both are noted before attaching, so that only a stream missing at the start is pointed at the
  // console and a redirected one stays as it was.
  const bool output = present(GetStdHandle(STD_OUTPUT_HANDLE));
  const bool error = present(GetStdHandle(STD_ERROR_HANDLE));
  if ((output && error) || !AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (!output) take_console_for(STD_OUTPUT_HANDLE, stdout);
  if (!error) take_console_for(STD_ERROR_HANDLE, stderr);
}

TerminalStreams TerminalStreams::of_this_process() {
  return {is_console(STD_INPUT_HANDLE), is_console(STD_OUTPUT_HANDLE)};
}

void write_standard_output(std::string_view bytes) noexcept { write_to(STD_OUTPUT_HANDLE, bytes); }
void write_standard_error(std::string_view bytes) noexcept { write_to(STD_ERROR_HANDLE, bytes); }

void show_kept_output(KeptOutput kind) noexcept {
  const std::string& kept = kept_output();
  if (kept.empty()) return;
  const UINT icon = kind == KeptOutput::answer ? MB_ICONINFORMATION : MB_ICONERROR;
  MessageBoxA(nullptr, kept.c_str(), "talvo", MB_OK | icon | MB_SETFOREGROUND);
}

// In such a program the C library's streams have no descriptor at all (-2), and
// none of its calls gives them one: the descriptor is set by hand, and put back.
CaughtCStreams::CaughtCStreams() {
  for (const auto& [which, stream] :
       {std::pair{STD_OUTPUT_HANDLE, stdout}, std::pair{STD_ERROR_HANDLE, stderr}}) {
    if (!present(GetStdHandle(which))) caught_.push_back({which, stream, stream->_file});
  }
  HANDLE writer = nullptr;
  if (caught_.empty() || !CreatePipe(&reader_, &writer, nullptr, caught_bytes)) {
    caught_.clear();
    return;
  }
  const int descriptor = _open_osfhandle(reinterpret_cast<std::intptr_t>(writer), _O_WRONLY);
  for (Caught& c : caught_) {
    const int own = c.which == STD_OUTPUT_HANDLE ? 1 : 2;
    if (descriptor >= 0 && _dup2(descriptor, own) == 0) c.stream->_file = own;
  }
  if (descriptor >= 0) {
    _close(descriptor);
  } else {
    CloseHandle(writer);
  }
}

// Every writer closed, the pipe reads to its end; the streams and the system's
// handles are put back as they were (none), so that later output is kept as before.
CaughtCStreams::~CaughtCStreams() {
  if (caught_.empty()) return;
  for (const Caught& c : caught_) {
    std::fflush(c.stream);
    if (c.stream->_file != c.descriptor) _close(c.stream->_file);
    c.stream->_file = c.descriptor;
    SetStdHandle(c.which, nullptr);
  }
  char buffer[4096];
  DWORD read = 0;
  while (ReadFile(reader_, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
    keep(std::string_view(buffer, read));
  }
  CloseHandle(reader_);
}

InputByte read_standard_input(int timeout_ms) {
  const HANDLE stream = GetStdHandle(STD_INPUT_HANDLE);
  if (!present(stream)) return {InputByte::Outcome::end_of_input};
  const DWORD type = GetFileType(stream);
  const DWORD start = GetTickCount();
  for (;;) {
    const InputByte input = read_one_byte(stream, type);
    if (input.outcome != InputByte::Outcome::nothing_yet) return input;
    // Only an empty pipe gets here. The read comes before this test, so a timeout of 0 still tries
    // once. The unsigned difference survives the tick count's wrap: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    if (timeout_ms >= 0 && GetTickCount() - start >= static_cast<DWORD>(timeout_ms)) return input;
    Sleep(input_poll_ms);
  }
}

}  // namespace talvo
