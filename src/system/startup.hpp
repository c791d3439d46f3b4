#pragma once
// What start-up reads from outside before the figures begin: the command line and
// the environment's NO87.

#include <optional>
#include <string>

namespace talvo {

// The program takes no command line; of its arguments only --help and --version
// are answered, on standard output. Gives the exit status when one was answered.
std::optional<int> answer_command_line(int argc, char** argv);

// NO87 present at all, whatever its value, asks for software arithmetic; a value
// that is not blank is shown without its leading blanks, then CR LF.
struct No87Request {
  bool software = false;
  std::string notice;
};

// `value` as getenv gives it: null when the variable is absent.
No87Request no87_request(const char* value);

}  // namespace talvo
