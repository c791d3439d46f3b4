#pragma once
// The window system's code may change the floating-point environment: the x87
// precision and rounding, or the sticky fault flags that the arithmetic reads as the
// program's own faults. Around each call into it the environment is kept as it was.

#include <cfenv>

namespace talvo {

class KeptFloatEnvironment {
 public:
  KeptFloatEnvironment() { std::fegetenv(&kept_); }
  ~KeptFloatEnvironment() { std::fesetenv(&kept_); }
  KeptFloatEnvironment(const KeptFloatEnvironment&) = delete;
  KeptFloatEnvironment& operator=(const KeptFloatEnvironment&) = delete;

 private:
  std::fenv_t kept_{};
};

}  // namespace talvo
