#pragma once
// The terminal on standard input set to hand over each key at once, without echo and
// without flow control or a quit character (Ctrl+S, Ctrl+Q and Ctrl+\ are keys), and
// put back however the program ends or stops meanwhile.

#include <cstdint>

namespace talvo {

// The terminal held in that mode from begin() to restore(), but only while the
// program is in its foreground process group: a program started in the background
// never touches the shell's terminal and is never stopped for reading it. Until it
// is put back, a signal that would end the program unwatched (SIGQUIT, a crash) first
// puts the settings back and ends the line; Ctrl+Z puts them back before the program
// stops, and they are taken again when it is continued in the foreground, as they
// are after any stop (SIGSTOP, SIGTTOU), whatever the shell left them as.
class TerminalKeys {
 public:
  TerminalKeys() = default;
  TerminalKeys(const TerminalKeys&) = delete;
  TerminalKeys& operator=(const TerminalKeys&) = delete;
  ~TerminalKeys() { restore(); }

  // Takes the terminal as soon as the program is in the foreground; does nothing
  // when standard input is no terminal.
  void begin();
  // Hands every byte typed since the last call to `typed`, in order; never waits,
  // whatever the terminal's settings.
  // Takes the terminal again if the program has come back to the foreground.
  template <class Typed>
  void take_typed(Typed typed) {
    std::uint8_t bytes[64];
    for (int count = read_typed(bytes, sizeof bytes); count > 0;
         count = read_typed(bytes, sizeof bytes)) {
      for (int i = 0; i < count; ++i) typed(bytes[i]);
    }
  }
  // Standard input while the terminal is held, whose bytes are then keys; -1 otherwise.
  static int descriptor_while_held();
  // Throws away whatever has been typed and not yet read.
  void discard_typed() const;
  // Puts back the settings found when the terminal was taken; does nothing otherwise.
  void restore();

 private:
  // Up to `size` typed bytes, or 0 when none waits or the terminal is not held.
  static int read_typed(std::uint8_t* bytes, int size);
};

// Puts back the settings a TerminalKeys changed, if it holds the terminal; safe in a
// signal handler and on any thread.
void put_terminal_back() noexcept;

}  // namespace talvo
