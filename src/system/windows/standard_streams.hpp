#pragma once
// Standard input and output as the program uses them on Windows: whether each is the
// console, bytes written where a person can read them, one byte of input at a time.

#include <cstdint>
#include <string_view>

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
// the last thing before the end, as it waits for the box to be closed.
void show_kept_output() noexcept;

struct InputByte {
  enum class Outcome { byte, end_of_input, nothing_yet } outcome;
  std::uint8_t byte = 0;
};

// Reads one byte of standard input once one is there, giving nothing yet after
// timeout_ms (-1: no limit). A read error counts as the end of the input.
InputByte read_standard_input(int timeout_ms);

}  // namespace talvo
