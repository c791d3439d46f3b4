#pragma once
// The terminal on standard input set for a keystroke that is not echoed, and put
// back however the program ends meanwhile.

namespace talvo {

// The terminal set to hand over each key at once, without echo, for the length of
// one keystroke wait. Until it is put back, a signal that would end the program
// unwatched (Ctrl+\, a crash) first puts the settings back and ends the line.
class TerminalKeys {
 public:
  TerminalKeys() = default;
  TerminalKeys(const TerminalKeys&) = delete;
  TerminalKeys& operator=(const TerminalKeys&) = delete;
  ~TerminalKeys() { restore(); }

  // Notes the terminal's settings and changes them; does nothing when standard input
  // is no terminal.
  void begin();
  // Throws away whatever has been typed and not yet read.
  void discard_typed() const;
  // Puts back the settings that begin() found; does nothing otherwise.
  void restore();
};

// Puts back the settings a TerminalKeys changed, if it has changed them; safe in a
// signal handler and on any thread.
void put_terminal_back() noexcept;

}  // namespace talvo
