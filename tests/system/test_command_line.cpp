// The command-line conventions shared by the program, the tools and the benches, and
// the values the program's options take.

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "system/command_line_conventions.hpp"
#include "system/program_options.hpp"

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

// The screen saver daemon's Speed slider gives a decimal exponent with three places.
TEST(CommandLine, TakesAPaceAsAWholeNumberOrAPowerOfTen) {
  const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
      {"1", 1},
      {"20000", 20'000},
      {"18446744073709551615", UINT64_MAX},
      {"10^0", 1},
      {"10^4", 10'000},
      {"10^3.300", 1'995},
      {"10^4.301", 19'999},
      {"10^6.700", 5'011'872},
      {"10^18", 1'000'000'000'000'000'000},
      {"0", std::nullopt},
      {"", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {"5 ", std::nullopt},
      {"18446744073709551616", std::nullopt},
      {"1e4", std::nullopt},
      {"10^", std::nullopt},
      {"10^-0.5", std::nullopt},
      {"10^18.001", std::nullopt},
      {"10^4,5", std::nullopt},
      {"10^4.5x", std::nullopt},
      {"10^inf", std::nullopt},
      {"10^nan", std::nullopt},
  };
  for (const auto& [text, pace] : cases) EXPECT_EQ(parse_pace(text), pace) << "'" << text << "'";
}

}  // namespace
}  // namespace talvo
