// A run-time error with the window open, which the program itself meets too rarely to
// be led to: opens the screen, waits until a key typed into it waits in the keyboard,
// then reports an overflow as the program does, its streams taken for terminals.

#include <chrono>
#include <thread>

#include "figure/run_time_error.hpp"
#include "platform_in_window.hpp"

int main() {
  return with_platform_in_window(
      {.input = true, .output = true}, [](talvo::Platform& platform) -> int {
        while (!platform.keyboard().has_waiting()) {
          platform.end_if_requested();
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        platform.report_error(static_cast<std::int16_t>(talvo::RunTimeError::overflow),
                              talvo::place::map_step);
      });
}
