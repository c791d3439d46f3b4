#pragma once
// A Wayland compositor with no screen of its own, run as an ordinary user (as a
// session runs it) in a runtime folder of its own, and ended with the test.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace e2e {

using namespace talvo::testing;

enum class Compositor {
  weston,  // its headless backend: no seat at all
  sway,    // its headless backend, no input devices: a seat with nothing in it
};

class HeadlessCompositor {
 public:
  // Returns once the compositor takes clients; throws if it does not come up, or
  // when this machine has no ordinary user to run it as.
  explicit HeadlessCompositor(Compositor compositor);

  // What a client needs in its environment to reach it.
  std::vector<std::string> client_environment() const;
  // Whether it still runs and answers a round trip of a client of its own.
  bool answers();
  std::string log() const;

 private:
  std::filesystem::path runtime() const { return directory_.path() / "runtime"; }
  std::optional<std::filesystem::path> socket() const;

  TemporaryDirectory directory_;
  std::optional<ChildProcess> process_;
};

}  // namespace e2e
