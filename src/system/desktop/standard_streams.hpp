#pragma once
// Standard input and output as the program uses them: whether each is a terminal,
// bytes written come what may, one byte of input at a time.

#include <cstdint>
#include <string_view>

namespace talvo {

// Which of standard input and output are terminals, decided once at start-up: a
// file, a pipe or any other device is not a terminal.
struct TerminalStreams {
  bool input = false;
  bool output = false;

  static TerminalStreams of_this_process();
  bool both() const { return input && output; }
};

// First thing at start-up: each of descriptors 0, 1 and 2 that is closed is opened on
// /dev/null, so that nothing opened later takes its number; a closed input then reads
// as empty and a closed output discards what is written.
void open_closed_standard_descriptors();

// Write every byte, or as many as it takes: a closed or full stream is no fault of
// the program's. Never throw.
void write_standard_output(std::string_view bytes) noexcept;
void write_standard_error(std::string_view bytes) noexcept;

struct InputByte {
  enum class Outcome { byte, end_of_input, nothing_yet } outcome;
  std::uint8_t byte = 0;
};

// Reads one byte of standard input once one is there, giving nothing yet after
// timeout_ms (-1: no limit) or as soon as `wake_descriptor` becomes readable. A read
// error counts as the end of the input.
InputByte read_standard_input(int timeout_ms, int wake_descriptor);

}  // namespace talvo
