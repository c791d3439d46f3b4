#pragma once
// The project's own programs as this build made them, for tests that start them.

#include <filesystem>
#include <string>
#include <vector>

namespace talvo::testing {

const char* talvo_program();
const char* trace_program();
const char* render_program();

// The environment every run of the program gets: PATH, TZ, and a private runtime
// directory such as a desktop session has; no display and no SDL_VIDEODRIVER, so that
// only a display the test adds will do.
std::vector<std::string> talvo_base_environment(const std::filesystem::path& runtime_directory);

}  // namespace talvo::testing
