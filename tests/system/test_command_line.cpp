// The command-line conventions shared by the program, the tools and the benches.

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "system/command_line_conventions.hpp"

namespace talvo {
namespace {

struct RepeatCase {
  std::vector<std::string> words;
  std::optional<std::string> repeated;
};

// Several values of one option are no repeat; a second one-value option or flag is.
TEST(CommandLine, RefusesARepeatOfAnOptionTakenOnceOnly) {
  for (const RepeatCase& c : std::vector<RepeatCase>{
           {{"--one", "1"}, std::nullopt},
           {{"--one", "1", "--one", "2"}, "--one"},
           {{"--flag", "--flag"}, "--flag"},
           {{"--many", "1", "2", "3"}, std::nullopt},
       }) {
    CLI::App app{"test", "test"};
    std::uint64_t one = 0;
    bool flag = false;
    std::vector<std::uint64_t> many;
    app.add_option("--one", one);
    app.add_flag("--flag", flag);
    app.add_option("--many", many);
    std::vector<std::string> reversed(c.words.rbegin(), c.words.rend());
    try {
      app.parse(reversed);
    } catch (const CLI::ParseError&) {
      // CLI11's own refusal of a repeat; the repeat is still counted.
    }
    EXPECT_EQ(repeated_option(app), c.repeated) << testing::PrintToString(c.words);
  }
}

}  // namespace
}  // namespace talvo
