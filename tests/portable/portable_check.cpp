// Checks the figure library on the machine it runs on, without a test framework:
//   portable_check trace                 the backend choice and the reference orbit
//   portable_check steps                 the software step, native and exact, alike
//   portable_check decimal               a figure's numbers read and written alike
//   portable_check vectors NAME [FILE]   the test vectors of NAME, from FILE or, when
//                                        FILE is "-" or absent, standard input
// The exit status is non-zero after any failed check.

#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decimal_check.hpp"
#include "figure/arith/soft_arith.hpp"
#include "report.hpp"
#include "step_check.hpp"
#include "support/vector_check.hpp"
#include "trace_check.hpp"

namespace talvo::portable {
namespace {

constexpr int usage_status = 2;

int usage() {
  std::cerr << "usage: portable_check trace | portable_check steps | portable_check decimal | "
               "portable_check vectors NAME [FILE|-]\n";
  return usage_status;
}

int run_trace() {
  Report report;
  check_backend_choice(report);
  check_reference_trace(report);
  return report.finish();
}

int run_decimal() {
  Report report;
  check_decimal_text(report);
  return report.finish();
}

int run_steps() {
  Report report;
  check_native_step(report);
  return report.finish();
}

// The software arithmetic, which every target has.
int run_vectors(std::string_view name, std::istream& lines) {
  const std::optional<testing::VectorFile> file = testing::vector_file(name);
  if (!file) {
    std::cerr << "no test vectors named " << name << '\n';
    return usage_status;
  }
  Report report;
  SoftArith arith;
  const testing::VectorTally tally = testing::check_vector_lines(
      arith, *file,
      [&lines](std::string& line) { return static_cast<bool>(std::getline(lines, line)); },
      [&report](bool ok, auto describe) { report.expect(ok, describe); });
  std::cout << name << ": " << tally.checked << " lines checked, " << tally.left_out
            << " with a non-finite operand left out\n";
  report.expect(tally.checked > 0, [] { return std::string("no test vectors read"); });
  return report.finish();
}

int run_vectors_from(std::string_view name, const std::string& path) {
  if (path == "-") return run_vectors(name, std::cin);
  std::ifstream file(path);
  if (!file) {
    std::cerr << "cannot read " << path << '\n';
    return usage_status;
  }
  return run_vectors(name, file);
}

}  // namespace
}  // namespace talvo::portable

int main(int argc, char** argv) {
  using namespace talvo::portable;
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "trace") return run_trace();
  if (args.size() == 1 && args[0] == "steps") return run_steps();
  if (args.size() == 1 && args[0] == "decimal") return run_decimal();
  if (args.size() == 2 && args[0] == "vectors") return run_vectors_from(args[1], "-");
  if (args.size() == 3 && args[0] == "vectors") return run_vectors_from(args[1], args[2]);
  return usage();
}
