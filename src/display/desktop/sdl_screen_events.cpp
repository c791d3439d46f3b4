// The SDL screen's events: taken at each refresh and as input comes in between, and the
// window's exposures heard.

#include <SDL.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>

#include "display/desktop/sdl_display_thread.hpp"
#include "display/desktop/x11_desktop.hpp"
#include "display/desktop/x11_faults.hpp"
#include "time/desktop/elapsed_time.hpp"

namespace talvo {
namespace {

bool hung_up(const pollfd& watched) {
  return (watched.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Refusals after the opening change nothing here, but someone meddles with the
// window or the server: worth a word.
void report_refusals() {
  const std::string refusal = x11::take_refusal();
  if (refusal.empty()) return;
  const std::string line = "talvo: " + refusal + "\n";
  [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace

void Screen::DisplayThread::take_events() {
  wake_descriptor = pump_events();
  report_refusals();
}

// Sleeps till `deadline` but for the input that comes meanwhile, which is taken at
// once; gives whether the screen was stopped. A descriptor hung up would wake it
// again and again, so it is left out till the deadline.
bool Screen::DisplayThread::stopped_taking_events_until(std::uint64_t deadline) {
  const int connection = x11_display != nullptr ? x11::connection_descriptor(x11_display) : -1;
  std::array<pollfd, 3> watch{pollfd{stop_descriptor, POLLIN, 0}, pollfd{connection, POLLIN, 0},
                              pollfd{wake_descriptor, POLLIN, 0}};
  bool pump_descriptor_hung_up = false;
  for (std::uint64_t now = elapsed_ns(); now < deadline; now = elapsed_ns()) {
    if (wait_for_ready(watch.data(), watch.size(), deadline - now) <= 0) continue;
    if (watch[0].revents != 0) return true;
    if (hung_up(watch[1])) watch[1].fd = -1;
    pump_descriptor_hung_up = pump_descriptor_hung_up || hung_up(watch[2]);
    take_events();
    watch[2].fd = pump_descriptor_hung_up ? -1 : wake_descriptor;
  }
  return false;
}

// Called on the display thread as it takes the window's events.
int Screen::DisplayThread::note_exposure(void* display_thread, SDL_Event* event) {
  if (event->type == SDL_WINDOWEVENT && (event->window.event == SDL_WINDOWEVENT_EXPOSED ||
                                         event->window.event == SDL_WINDOWEVENT_SHOWN)) {
    static_cast<DisplayThread*>(display_thread)->on_screen.ask_for_redraw();
  }
  return 0;
}

}  // namespace talvo
