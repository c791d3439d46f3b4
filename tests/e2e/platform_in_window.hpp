#pragma once
// The desktop platform with its window open, as the program's own runs, for helpers
// that drive it in ways the program is too rarely led to.

#include "display/frame.hpp"
#include "system/desktop/platform.hpp"
#include "system/desktop/signal_watch.hpp"

// Runs `body(platform)` once the screen is open on DISPLAY, with `streams` taken for
// the terminal's; gives what it returns, or the status of the end it meets.
template <class Body>
int with_platform_in_window(talvo::TerminalStreams streams, Body body) {
  talvo::SignalWatch signals;
  static talvo::Frame frame;
  const talvo::Palette palette;
  try {
    talvo::Platform platform(frame, palette, {}, signals, streams);
    platform.open_screen();
    return body(platform);
  } catch (const talvo::ProgramEnd& end) {
    return end.status;
  }
}
