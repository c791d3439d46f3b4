#pragma once
// What start-up reads from the environment before the figures begin: NO87.

#include <string>

namespace talvo {

// NO87 present at all, whatever its value, asks for software arithmetic; a value
// that is not blank is shown without its leading blanks, then CR LF.
struct No87Request {
  bool software = false;
  std::string notice;
};

// `value` as getenv gives it: null when the variable is absent.
No87Request no87_request(const char* value);

}  // namespace talvo
