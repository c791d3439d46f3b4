#pragma once
// The picture the program must be drawing, computed with its own figure and display code.

#include <cstdint>
#include <string>

#include "figure/time_of_day.hpp"
#include "picture.hpp"
#include "talvo_session.hpp"

namespace e2e {

using talvo::TimeOfDay;

// The frame pixels that the `figure`-th figure (1 for the first) visits in its first
// `points` points, for a program started with the clock at `start`.
FramePixels visited_pixels(TimeOfDay start, int figure, std::uint64_t points);

// Empty when `lit` looks like a grown figure of `visited`: at least half of its pixels lit
// and none besides; otherwise what is wrong, for a failure message.
std::string how_unlike(const FramePixels& lit, const FramePixels& visited);

// Waits for the screen to show a grown figure of `visited` scaled onto `shown`; empty if
// it does, otherwise how the last screenshot differs.
std::string wait_for_figure(const TalvoSession& session, const FramePixels& visited, Rect shown);

// The orbits the tests use settle within some 50,000 points; this is many times that.
inline constexpr std::uint64_t points_to_settle = 2'000'000;

}  // namespace e2e
