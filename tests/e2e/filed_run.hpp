#pragma once
// A program started outside a session, with its standard output and error kept in
// files for the test to read once it has ended.

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/process.hpp"
#include "support/programs.hpp"

namespace e2e {

using namespace talvo::testing;

class FiledRun {
 public:
  // Starts `argv` with the base environment and `extra_environment`, its standard
  // input `input`, or an empty file when none is given.
  FiledRun(const std::vector<std::string>& argv, const std::vector<std::string>& extra_environment,
           int input = Redirect::closed)
      : process_(start(argv, extra_environment, input)) {}

  ChildProcess& process() { return process_; }
  std::string output() const { return read_file(directory_.path() / "stdout"); }
  std::string errors() const { return read_file(directory_.path() / "stderr"); }

 private:
  ChildProcess start(const std::vector<std::string>& argv,
                     const std::vector<std::string>& extra_environment, int input) const {
    std::vector<std::string> environment = talvo_base_environment(directory_.path());
    environment.insert(environment.end(), extra_environment.begin(), extra_environment.end());
    const UniqueFd out = open_file(directory_.path() / "stdout", O_WRONLY | O_CREAT);
    const UniqueFd err = open_file(directory_.path() / "stderr", O_WRONLY | O_CREAT);
    const UniqueFd empty = open_file(directory_.path() / "stdin", O_RDONLY | O_CREAT);
    const int in = input == Redirect::closed ? empty.get() : input;
    return ChildProcess(
        argv, environment,
        {{STDIN_FILENO, in}, {STDOUT_FILENO, out.get()}, {STDERR_FILENO, err.get()}});
  }

  TemporaryDirectory directory_;  // before the process, which writes into it
  ChildProcess process_;
};

}  // namespace e2e
