#include "support/programs.hpp"

#include <cstdlib>

namespace talvo::testing {

const char* talvo_program() { return TALVO_PROGRAM; }

const char* trace_program() { return TALVO_TRACE; }

std::vector<std::string> talvo_base_environment(const std::filesystem::path& runtime_directory) {
  const char* path = std::getenv("PATH");
  return {std::string("PATH=") + (path ? path : "/usr/bin:/bin"), "TZ=UTC0",
          "XDG_RUNTIME_DIR=" + runtime_directory.string()};
}

}  // namespace talvo::testing
