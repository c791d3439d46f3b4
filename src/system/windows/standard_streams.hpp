#pragma once
// Standard input and output as the program uses them on Windows: whether each is the
// console, bytes written where a person can read them, one byte of input at a time.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace talvo {

// Decided once at start-up: a stream is the console when it is a character device
// (GetFileType's FILE_TYPE_CHAR) or, for a program started without one, absent.
struct TerminalStreams {
  bool input = false;
  bool output = false;

  static TerminalStreams of_this_process();
  bool both() const { return input && output; }
};

// First thing at start-up: a program started from a console without standard output
// or error (as Windows starts a program of the window subsystem) writes them on that
// console.
void use_the_starting_console();

// Writes every byte to standard output; where there is none (no console either),
// keeps the text for show_kept_output. Never throws.
void write_standard_output(std::string_view bytes) noexcept;
// Likewise for standard error, whose text is kept with standard output's.
void write_standard_error(std::string_view bytes) noexcept;

// Shows in a message box what found neither a stream nor a console, if anything:
// the last thing before the end, as it waits for the box to be closed. An answer
// (the help) is shown as information, anything else as an error.
enum class KeptOutput { error, answer };
void show_kept_output(KeptOutput kind = KeptOutput::error) noexcept;

// While it lives, what the C library writes on standard output and error where the
// program has neither a stream nor a console for them (started from a shortcut) is
// caught; then it is kept for show_kept_output. For the command line's answers.
class CaughtCStreams {
 public:
  CaughtCStreams();
  CaughtCStreams(const CaughtCStreams&) = delete;
  CaughtCStreams& operator=(const CaughtCStreams&) = delete;
  ~CaughtCStreams();

 private:
  struct Caught {
    DWORD which;  // STD_OUTPUT_HANDLE or STD_ERROR_HANDLE
    std::FILE* stream;
    int descriptor;  // the stream's own, put back
  };
  std::vector<Caught> caught_;
  HANDLE reader_ = nullptr;  // of the pipe that catches them
};

struct InputByte {
  enum class Outcome { byte, end_of_input, nothing_yet } outcome;
  std::uint8_t byte = 0;
};

// Reads one byte of standard input once one is there, giving nothing yet after
// timeout_ms (-1: no limit). A read error counts as the end of the input.
InputByte read_standard_input(int timeout_ms);

}  // namespace talvo
