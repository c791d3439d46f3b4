#include <gtest/gtest.h>
#include <sys/wait.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/process.hpp"
#include "support/programs.hpp"

namespace talvo::testing {
namespace {

struct TraceRun {
  int status;
  std::string out;
};

// Runs the trace tool with `arguments`, split at spaces (stderr joined to stdout).
TraceRun trace(const std::string& arguments) {
  std::vector<std::string> argv{trace_program()};
  std::istringstream words(arguments);
  for (std::string word; words >> word;) argv.push_back(word);
  const CommandResult run = run_command(argv, {}, 30s, true);
  return {WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1, run.output};
}

const char* const reference_figure =
    "reading 45296.78125 0x4730F0C8\n"
    "seed 0x5EFF00\n"
    "figure 1 state 0x62A1C3 a 0x3F58A871 c 0x3E9D5E3C\n"
    "point 0 x 0x00000000 y 0x4141999A w 0x00000000\n"
    "point 1 x 0x41418FB1 y 0x4128B300 w 0x4128B300\n"
    "point 2 x 0x41A8AEAF y 0x40C1BA5E w 0x41913670\n"
    "point 3 x 0x41C1A28D y 0xBE966E80 w 0x41A654F5\n"
    "point 4 x 0x41A3FB5A y 0xC0D19A64 w 0x418D3BF4\n"
    "point 5 x 0x4131B013 y 0xC12CB468 w 0x411B424C\n"
    "point 6 x 0xBF8B4A25 y 0xC13DC1CC w 0xBF411B94\n"
    "point 7 x 0xC149C9CE y 0xC1147AB2 w 0xC125E3F7\n"
    "point 8 x 0xC19D2B88 y 0xC06D5B28 w 0xC182904C\n";

TEST(Trace, PrintsTheReferenceFigureOnEachBackend) {
  for (const std::string arith : {"soft", "x87"}) {
    const TraceRun run = trace("--arith " + arith + " --time 12:34:56.78");
    if (arith == "x87" && !TALVO_HAVE_X87) {
      EXPECT_EQ(run.status, 2) << "refused where there is no unit";
      continue;
    }
    EXPECT_EQ(run.status, 0) << arith;
    EXPECT_EQ(run.out, reference_figure) << arith;
  }
}

TEST(Trace, SelectsFiguresAndPoints) {
  struct Case {
    const char* arguments;
    const char* out;
  };
  const Case cases[] = {
      {"--time 12:34:56.78 --figures 3 --points 0",
       "reading 45296.78125 0x4730F0C8\nseed 0x5EFF00\n"
       "figure 1 state 0x62A1C3 a 0x3F58A871 c 0x3E9D5E3C\n"
       "figure 2 state 0x4A857A a 0x3F52A15E c 0x3EB57A88\n"
       "figure 3 state 0xEA7655 a 0x3F7A9D95 c 0x3D2C4D60\n"},
      {"--time 12:34:56.78 --points 8 --every 3",
       "reading 45296.78125 0x4730F0C8\nseed 0x5EFF00\n"
       "figure 1 state 0x62A1C3 a 0x3F58A871 c 0x3E9D5E3C\n"
       "point 0 x 0x00000000 y 0x4141999A w 0x00000000\n"
       "point 3 x 0x41C1A28D y 0xBE966E80 w 0x41A654F5\n"
       "point 6 x 0xBF8B4A25 y 0xC13DC1CC w 0xBF411B94\n"
       "point 7 x 0xC149C9CE y 0xC1147AB2 w 0xC125E3F7\n"},
      {"--time 00:00:00.00 --points 0",
       "reading 0 0x00000000\nseed 0x000000\nfigure 1 state 0xC39EC3 a 0x3F70E7B1 c 0x3DF184F0\n"},
      {"--time 23:59:59.99 --figures 0", "reading 86399.9921875 0x47A8BFFF\nseed 0x570A00\n"},
      {"--time 00:00:00.01 --figures 0",
       "reading 0.00999999977648258209228515625 0x3C23D70A\nseed 0x456500\n"},
  };
  for (const Case& c : cases) {
    const TraceRun run = trace(c.arguments);
    EXPECT_EQ(run.status, 0) << c.arguments;
    EXPECT_EQ(run.out, c.out) << c.arguments;
  }
}

TEST(Trace, RejectsBadArgumentsWithOneLineAndTheUsage) {
  for (const char* arguments :
       {"--arith vax", "--time 24:00:00.00", "--time 12:60:00", "--time noon", "--every 0",
        "--points -1", "--figures x", "--bogus"}) {
    const TraceRun run = trace(arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_TRUE(run.out.starts_with("talvo-trace: ")) << arguments << "\n" << run.out;
    EXPECT_NE(run.out.find("Usage:"), std::string::npos) << arguments;
  }
  const TraceRun help = trace("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--arith"), std::string::npos);
}

}  // namespace
}  // namespace talvo::testing
