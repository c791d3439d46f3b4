#pragma once
// The project's own programs as this build made them, for tests that start them.

#include <filesystem>
#include <string>
#include <vector>

namespace talvo::testing {

const char* talvo_program();
const char* trace_program();
const char* render_program();

// libfaketime's settings that start the time of day at noon and let it run on, so that
// a run meets the blank minutes after midnight only when its test sets the clock so.
std::vector<std::string> clock_from_noon();

// The environment every run of the program gets: PATH, TZ, a private runtime directory
// such as a desktop session has, and the time of day that `clock` (libfaketime's
// settings) gives; no display and no SDL_VIDEODRIVER, so that only a display the test
// adds will do.
std::vector<std::string> talvo_base_environment(
    const std::filesystem::path& runtime_directory,
    const std::vector<std::string>& clock = clock_from_noon());

}  // namespace talvo::testing
