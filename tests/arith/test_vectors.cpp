// The shipped test vectors, line by line, on every backend.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>

#include "gzip_lines.hpp"
#include "support/backends.hpp"
#include "support/vector_check.hpp"

namespace talvo::testing {

// GoogleTest finds this by argument-dependent lookup, which would not see it inside the unnamed
// namespace below.
void PrintTo(const VectorFile& file, std::ostream* out) { *out << file.name; }

namespace {

// The two literals are joined by the compiler, so TALVO_TEST_DATA must itself be a string literal.
const std::filesystem::path vector_directory = TALVO_TEST_DATA "/testfloat";

class Vectors : public ::testing::TestWithParam<std::tuple<VectorFile, ArithKind>> {};

// check_vector_lines pulls lines through the first callback and reports each outcome through the
// second, so the file is streamed rather than loaded whole.
TEST_P(Vectors, EveryLineWithFiniteOperandsGivesItsResultAndFlags) {
  const auto [file, kind] = GetParam();
  GzipLines lines(vector_directory / fmt::format("{}.txt.gz", file.name));
  int shown = 0;
  const VectorTally tally = with_arith(kind, [&](auto& arith) {
    return check_vector_lines(
        arith, file, [&](std::string& line) { return lines.next(line); },
        [&](bool ok, auto describe) {
          // Only failures advance the count, and only the first ten are described; the tally below
          // still covers the rest.
          if (!ok && ++shown <= 10) ADD_FAILURE() << describe();
        });
  });
  EXPECT_EQ(tally.failed, 0U) << "of " << tally.checked << " lines";
  // Without this, a file that yielded no checked line would pass.
  EXPECT_GT(tally.checked, 0U);
}

std::string vector_test_name(const ::testing::TestParamInfo<Vectors::ParamType>& info) {
  const auto [file, kind] = info.param;
  return fmt::format("{}_{}", file.name, arith_name(kind));
}

// Pairs every listed file with every backend, each pair a test of its own.
INSTANTIATE_TEST_SUITE_P(TestFloat, Vectors,
                         ::testing::Combine(::testing::ValuesIn(vector_files),
                                            ::testing::ValuesIn(backend_kinds())),
                         vector_test_name);

// A file shipped but missing from the list would never be checked.
TEST(VectorFiles, EveryShippedFileIsInTheList) {
  for (const auto& entry : std::filesystem::directory_iterator(vector_directory)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".txt.gz")) continue;
    // The 7 is the length of ".txt.gz", so the lookup gets the bare name that the test above
    // extends again to open the file.
    EXPECT_TRUE(vector_file(name.substr(0, name.size() - 7))) << name;
  }
}

}  // namespace
}  // namespace talvo::testing
