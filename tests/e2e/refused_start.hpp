#pragma once
// A start-up that cannot open the screen, as any mode meets it: error 5's report on
// standard output, one line saying why on standard error, and status 1.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filed_run.hpp"

namespace e2e {

inline const std::string no_screen_report =
    "\r\nIllegal function call in module TALVO    at address 0001:0010\r\n";

// Runs the program once in each mode (its arguments; none for full screen) with
// `environment` added, and expects each run refused so, for `reason`.
inline void expect_refused_in_each_mode(const std::vector<std::vector<std::string>>& modes,
                                        const std::vector<std::string>& environment,
                                        const std::string& reason) {
  for (const std::vector<std::string>& arguments : modes) {
    std::vector<std::string> argv{talvo_program()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    FiledRun talvo(argv, environment);
    const std::string mode = arguments.empty() ? "full screen" : arguments.front();
    EXPECT_EQ(describe(talvo.process().wait_for_exit(20s)), "exit 1") << mode;
    EXPECT_EQ(talvo.output(), no_screen_report) << mode;
    EXPECT_EQ(talvo.errors(), "talvo: cannot open the screen: " + reason + "\n") << mode;
  }
}

}  // namespace e2e
