/*
 * Runs the trace program as a child process and compares its printed text, exactly in most tests,
 * with two independent sources: bit patterns recorded in the reference tables, and an orbit model
 * stepped inside the test. Small helpers build the expected lines in the tool's own output format,
 * so a change to that format must be made in them too. Floats are compared as hexadecimal bits, so
 * a difference in the last bit fails. Later tests cover preloading a library, choosing a figure by
 * its parameters, and refused arguments.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "support/figure_model.hpp"
#include "support/process.hpp"
#include "support/programs.hpp"
#include "support/reference_figures.hpp"
#include "system/version.hpp"

namespace talvo::testing {
namespace {

struct TraceRun {
  // The exit code, or -1 when the program did not exit by itself, for example when a signal killed
  // it. No real exit code is negative, so -1 matches no expected status.
  int status;
  std::string out;
};

// Runs the trace tool with `arguments`, split at spaces (stderr joined to stdout).
TraceRun trace(const std::string& arguments, const std::vector<std::string>& environment = {}) {
  std::vector<std::string> argv{trace_program()};
  std::istringstream words(arguments);
  // Extraction splits at any white space, newlines included, and knows no quoting: an argument
  // holding a space, or an empty one, cannot be passed this way.
  for (std::string word; words >> word;) argv.push_back(word);
  const CommandResult run = run_command(argv, environment, 30s, true);
  return {WIFEXITED(run.status) ? WEXITSTATUS(run.status) : -1, run.output};
}

using reference::at_12_34_56_78;
using reference::first_points;

// The lines the tool prints for a start-up, for its figures and for their points.
std::string start_lines(const reference::StartUp& start) {
  return fmt::format("reading {} 0x{:08X}\nseed 0x{:06X}\n", start.reading, start.reading_bits,
                     start.seeded_state);
}

std::string figure_lines(const reference::StartUp& start, std::size_t count) {
  std::string lines;
  // Figures are stored from 0 but printed from 1, so figures[0] becomes "figure 1". The index is
  // not checked here: count must stay within the figures the reference holds for that start.
  for (std::size_t i = 0; i < count; ++i) {
    const reference::FigureBits& f = start.figures[i];
    lines +=
        fmt::format("figure {} state 0x{:06X} a 0x{:08X} c 0x{:08X}\n", i + 1, f.state, f.a, f.c);
  }
  return lines;
}

std::string point_lines(std::initializer_list<std::size_t> points) {
  std::string lines;
  for (const std::size_t i : points) {
    // Points keep their number from 0, unlike figures. They come from the one table first_points,
    // which the tests pair only with the start-up at_12_34_56_78.
    const reference::PointBits& p = first_points[i];
    lines += fmt::format("point {} x 0x{:08X} y 0x{:08X} w 0x{:08X}\n", i, p.x, p.y, p.w);
  }
  return lines;
}

TEST(Trace, PrintsTheReferenceFigureOnEachBackend) {
  // The command names neither figures nor points, so this also pins the defaults: one figure and
  // its points 0 to 8.
  const std::string reference_figure = start_lines(at_12_34_56_78) +
                                       figure_lines(at_12_34_56_78, 1) +
                                       point_lines({0, 1, 2, 3, 4, 5, 6, 7, 8});
  for (const std::string arith : {"soft", "x87"}) {
    const TraceRun run = trace(fmt::format("--arith {} --time {}", arith, at_12_34_56_78.time));
    // The x87 run is still made in a build without that unit, because the refusal itself, status
    // 2, is what is checked there.
    if (arith == "x87" && !TALVO_HAVE_X87) {
      EXPECT_EQ(run.status, 2) << "refused where there is no unit";
      continue;
    }
    EXPECT_EQ(run.status, 0) << arith;
    EXPECT_EQ(run.out, reference_figure) << arith;
  }
}

TEST(Trace, SelectsFiguresAndPoints) {
  const reference::StartUp& midnight = reference::at_midnight;
  struct Case {
    std::string arguments;
    std::string out;
  };
  // The second case shows the rule for thinning: of 8 points at every 3, the multiples 0, 3 and 6
  // are printed, and then 7, the last point, though it is no multiple.
  const Case cases[] = {
      {fmt::format("--time {} --figures 3 --points 0", at_12_34_56_78.time),
       start_lines(at_12_34_56_78) + figure_lines(at_12_34_56_78, 3)},
      {fmt::format("--time {} --points 8 --every 3", at_12_34_56_78.time),
       start_lines(at_12_34_56_78) + figure_lines(at_12_34_56_78, 1) + point_lines({0, 3, 6, 7})},
      {fmt::format("--time {} --points 0", midnight.time),
       start_lines(midnight) + figure_lines(midnight, 1)},
      {fmt::format("--time {} --figures 0", reference::at_last_hundredth.time),
       start_lines(reference::at_last_hundredth)},
      {fmt::format("--time {} --figures 0", reference::at_first_hundredth.time),
       start_lines(reference::at_first_hundredth)},
  };
  for (const Case& c : cases) {
    const TraceRun run = trace(c.arguments);
    EXPECT_EQ(run.status, 0) << c.arguments;
    EXPECT_EQ(run.out, c.out) << c.arguments;
  }
}

// That figure's orbit is among the denormals by then: with them flushed, its native
// steps would leave the model at step 806,652.
TEST(Trace, ALibraryBuiltForFastMathChangesNoPoint) {
  // These numbers print points 0, 806650 and 806659: the last lies past the step where flushing
  // would show, so a changed orbit reaches the compared text.
  const std::string arguments = "--arith soft --time 23:44:28.12 --points 806660 --every 806650";
  const TraceRun plain = trace(arguments);
  // The sanitizers would refuse a library loaded before their own.
  const TraceRun loaded = trace(
      arguments, {"LD_PRELOAD=" TALVO_FAST_MATH_LIBRARY, "ASAN_OPTIONS=verify_asan_link_order=0"});
  EXPECT_EQ(plain.status, 0);
  // Without this, two runs that both stopped early with the same output would pass as equal.
  EXPECT_NE(plain.out.find("\npoint 806659 "), std::string::npos) << plain.out;
  EXPECT_EQ(loaded.out, plain.out);
}

// The first line and every `every`-th point of `points`, and the last, as the model has them.
std::string model_trace(const reference::ChosenFigure& f, std::uint64_t points,
                        std::uint64_t every) {
  model::Orbit orbit(f.a, f.b, f.x0, f.y0);
  std::string lines = fmt::format("parameters a 0x{:08X} b 0x{:08X} c 0x{:08X}\n",
                                  model::bits(orbit.a), model::bits(orbit.b), model::bits(orbit.c));
  for (std::uint64_t i = 0; i < points; ++i) {
    // One condition for both reasons, so a last point that is also a multiple is printed once.
    if (i % every == 0 || i + 1 == points) {
      lines += fmt::format("point {} x 0x{:08X} y 0x{:08X} w 0x{:08X}\n", i, model::bits(orbit.x),
                           model::bits(orbit.y), model::bits(orbit.w));
    }
    // Stepping after printing makes point 0 the starting position itself.
    orbit.step();
  }
  return lines;
}

// The program's own, a negative a, a b of 1 (no damping), and starts off the axis: the
// reference's chosen figures, whose last points the other builds check.
TEST(Trace, AFigureChosenByItsParametersIsTheModelsToTheBit) {
  // Points count from 0, so reaching the one numbered chosen_figure_last_point takes one more than
  // its number.
  constexpr std::uint64_t points = reference::chosen_figure_last_point + 1, every = 9'973;
  for (const reference::ChosenFigure& f : reference::chosen_figures) {
    const reference::PointBits& last = f.last;
    // The model is held to the recorded last point before it judges the tool. With every equal to
    // points, only point 0 and the last are printed.
    EXPECT_NE(model_trace(f, points, points)
                  .find(fmt::format("x 0x{:08X} y 0x{:08X} w 0x{:08X}\n", last.x, last.y, last.w)),
              std::string::npos)
        << "the reference's last point of " << f.options;
    const std::string expected = model_trace(f, points, every);
    for (const std::string arith : {"soft", "x87"}) {
      if (arith == "x87" && !TALVO_HAVE_X87) continue;
      const TraceRun run = trace(
          fmt::format("--arith {} {} --points {} --every {}", arith, f.options, points, every));
      EXPECT_EQ(run.status, 0) << f.options;
      EXPECT_EQ(run.out, expected) << arith << " " << f.options;
    }
  }
}

// The lines of figure `figure` of a reading's trace: its a and c, then its points.
std::string figure_of_trace(const std::string& out, int figure) {
  // The space after the number keeps figure 1 from matching figure 10. If the figure is absent,
  // begin is npos and substr below throws std::out_of_range, failing the test.
  const std::size_t begin = out.find(fmt::format("figure {} ", figure));
  const std::size_t end = out.find("\nfigure ", begin);
  // The newline before the next heading is kept, so the piece ends in a complete line, as a whole
  // trace does.
  return out.substr(begin, end == std::string::npos ? std::string::npos : end + 1 - begin);
}

TEST(Trace, AReadingsFigureByItsParametersIsTheSameFigure) {
  struct Case {
    std::string time;
    int figure;
  };
  for (const Case& c : {Case{"12:34:56.78", 1}, Case{"12:34:56.78", 3}, Case{"00:00:00.00", 2},
                        Case{"23:59:59.99", 7}}) {
    const std::string points = "--points 20000 --every 997";
    const TraceRun parameters =
        trace(fmt::format("--time {} --figure {} --parameters", c.time, c.figure));
    // Fatal checks, because this output becomes the arguments of the next run.
    ASSERT_EQ(parameters.status, 0) << parameters.out;
    ASSERT_TRUE(parameters.out.ends_with("--b 0.9998 --start 0,12.1\n")) << parameters.out;
    // The printed options are fed back as they are; their closing newline is dropped when trace
    // splits the words.
    const TraceRun by_parameters = trace(parameters.out + " " + points);
    const std::string by_reading = figure_of_trace(
        trace(fmt::format("--time {} --figures {} {}", c.time, c.figure, points)).out, c.figure);
    // Both name a and c alike, then the same points.
    const std::size_t a_at = by_reading.find(" a "), points_at = by_reading.find("\npoint ");
    const std::size_t c_at = by_reading.find(" c ");
    // The two headings differ in their first words, and only the parameters line has b. Cutting
    // there and at " c " leaves "parameters a 0x..." on both sides.
    EXPECT_EQ(by_parameters.out.substr(0, by_parameters.out.find(" b ")),
              "parameters" + by_reading.substr(a_at, c_at - a_at));
    EXPECT_EQ(by_parameters.out.substr(by_parameters.out.find("\npoint ")),
              by_reading.substr(points_at))
        << c.time << " figure " << c.figure;
  }
}

TEST(Trace, RefusesBadArgumentsWithTheReasonAndAPointerToHelp) {
  // Some entries are malformed or out of range, such as 1e39, above the largest float of about
  // 3.4e38. Others join options that work apart, such as --parameters with --figures.
  for (const char* arguments :
       {"--arith vax", "--time 24:00:00.00", "--time 12:60:00", "--time noon", "--every 0",
        "--points -1", "--figures x", "--bogus", "--a 0.8.1", "--a inf", "--a 1e39", "--b 1",
        "--a 1 --time 12:00:00", "--a 1 --start 1", "--a 1 --start 1,2,3", "--figure 2",
        "--parameters --figures 2", "--a 1 --parameters"}) {
    const TraceRun run = trace(arguments);
    EXPECT_EQ(run.status, 2) << arguments;
    EXPECT_TRUE(run.out.starts_with("talvo-trace: ")) << arguments << "\n" << run.out;
    // The newline at the front requires the pointer to help to stand on a line of its own, after
    // the reason.
    EXPECT_TRUE(run.out.ends_with("\nTry 'talvo-trace --help' for more information.\n")) << run.out;
  }
  EXPECT_TRUE(trace("--bogus").out.starts_with("talvo-trace: unrecognized option '--bogus'\n"));
  const TraceRun help = trace("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: talvo-trace [OPTION]...\n")) << help.out;
  EXPECT_NE(help.out.find("--arith"), std::string::npos);
  const TraceRun version = trace("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.out.starts_with("talvo-trace (talvo) " TALVO_VERSION "\n")) << version.out;
}

}  // namespace
}  // namespace talvo::testing
