// Keys typed into the program from its own thread, as a bench types them, while the
// window's keys come in on the display thread: each typed key must reach the poll,
// and so must the window's. Ends with 0 once it has polled its own keys and one of
// the window's, 3 when a typed key has not come within 10 s.

#include <chrono>
#include <thread>

#include "platform_in_window.hpp"
#include "system/keyboard/key_string.hpp"

namespace {

using namespace std::chrono_literals;

constexpr int typed_keys = 60;

// Polls until the typed "a" comes; any other key is the window's.
bool await_typed_key(talvo::Platform& platform, bool& window_key_heard) {
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < until) {
    platform.end_if_requested();
    const talvo::KeyString key = platform.poll_key();
    if (key == talvo::KeyString('a')) return true;
    if (key.empty()) {
      std::this_thread::sleep_for(1ms);
    } else {
      window_key_heard = true;
    }
  }
  return false;
}

}  // namespace

int main() {
  return with_platform_in_window({.input = true, .output = false}, [](talvo::Platform& platform) {
    bool window_key_heard = false;
    for (int typed = 0; typed < typed_keys || !window_key_heard; ++typed) {
      platform.type({talvo::usage::a, true, {}});
      platform.type({talvo::usage::a, false, {}});
      if (!await_typed_key(platform, window_key_heard)) return 3;
    }
    platform.end();
  });
}
