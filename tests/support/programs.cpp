#include "support/programs.hpp"

#include "support/process.hpp"

namespace talvo::testing {

const char* talvo_program() { return TALVO_PROGRAM; }

const char* trace_program() { return TALVO_TRACE; }

const char* render_program() { return TALVO_RENDER; }

// Only the time of day: the monotonic clock, which paces and times waits, runs true.
std::vector<std::string> clock_from_noon() {
  return {"FAKETIME=@2024-01-01 12:00:00", "FAKETIME_DONT_FAKE_MONOTONIC=1"};
}

// A sanitized program checks that its runtime is the first library loaded, which the
// preloaded libfaketime is; elsewhere the setting is not read.
std::vector<std::string> talvo_base_environment(const std::filesystem::path& runtime_directory,
                                                const std::vector<std::string>& clock) {
  std::vector<std::string> environment{
      path_variable(), "TZ=UTC0", "XDG_RUNTIME_DIR=" + runtime_directory.string(),
      "LD_PRELOAD=" TALVO_LIBFAKETIME, "ASAN_OPTIONS=verify_asan_link_order=0"};
  environment.insert(environment.end(), clock.begin(), clock.end());
  return environment;
}

}  // namespace talvo::testing
