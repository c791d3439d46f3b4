#include "support/programs.hpp"

#include "support/process.hpp"

namespace talvo::testing {

const char* talvo_program() { return TALVO_PROGRAM; }

const char* trace_program() { return TALVO_TRACE; }

const char* render_program() { return TALVO_RENDER; }

std::vector<std::string> talvo_base_environment(const std::filesystem::path& runtime_directory) {
  return {path_variable(), "TZ=UTC0", "XDG_RUNTIME_DIR=" + runtime_directory.string()};
}

}  // namespace talvo::testing
