#pragma once
// talvo-render run to its end, as the tools' tests start it.

#include <sys/wait.h>

#include <string>
#include <vector>

#include "support/process.hpp"
#include "support/programs.hpp"

namespace talvo::testing {

struct RenderRun {
  int status;            // the exit status, or -1 when a signal ended it
  std::string messages;  // standard error, with standard output
};

// Throws when the render takes over a minute.
inline RenderRun render(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{render_program()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const CommandResult run = run_command(argv, {}, 60s, true);
  return {WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1, run.output};
}

}  // namespace talvo::testing
