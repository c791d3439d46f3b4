/*
 * Replays the program's seeding, figure start and orbit steps off screen to learn which frame
 * pixels a figure reaches, then judges a screenshot's lit pixels against that set. A figure still
 * growing can pass, but one lit pixel outside the orbit fails it. Waiting and the final message
 * share one judgement.
 */
#include "expected_figure.hpp"

#include <fmt/format.h>

#include "display/display.hpp"
#include "figure/arith/arith.hpp"
#include "figure/arith/backend.hpp"
#include "figure/clock_reading.hpp"
#include "figure/orbit.hpp"

namespace e2e {
namespace {

// Every point drawn in one non-black attribute, so nothing is erased: the frame ends up
// lit exactly where the orbit went.
template <talvo::ArithBackend Arith>
FramePixels visited_pixels(TimeOfDay start, int figure, std::uint64_t points, Arith& arith) {
  talvo::RandomState random;
  talvo::seed_random(random, static_cast<double>(talvo::clock_reading(start, arith)));
  talvo::ProgramState s;
  // All starts use one random state, so figure 3 takes three of them; only the last is stepped and
  // plotted.
  for (int f = 0; f < figure; ++f) talvo::start_figure(s, random, arith);

  talvo::GraphicsScreen<Arith> display(arith);
  display.set_screen_mode(talvo::graphics_screen_mode);
  display.set_world_window(-30.0F, -15.0F, 30.0F, 15.0F);
  for (std::uint64_t i = 0; i < points; ++i) {
    display.plot_point(s.x, s.y, 1);
    talvo::map_step(s, arith);
  }
  FramePixels visited;
  const auto pixels = display.frame().pixels();
  for (std::size_t i = 0; i < pixels.size(); ++i) visited[i] = pixels[i] != 0;
  return visited;
}

}  // namespace

FramePixels visited_pixels(TimeOfDay start, int figure, std::uint64_t points) {
  // The backend the program chooses by default.
  return talvo::with_arith(talvo::choose_arith(false), [&](auto& arith) {
    // The fourth argument selects the template above, so this is no recursion.
    return visited_pixels(start, figure, points, arith);
  });
}

std::string how_unlike(const FramePixels& lit, const FramePixels& visited) {
  const FramePixels stray = lit & ~visited;
  // Halving rounds down: of 101 visited pixels, 50 lit are enough.
  if (stray.none() && lit.count() >= visited.count() / 2) return "";
  return fmt::format("{} of the figure's {} pixels lit, {} lit that it never visits: {}",
                     (lit & visited).count(), visited.count(), stray.count(), describe_some(stray));
}

std::string wait_for_figure(const TalvoSession& session, const FramePixels& visited, Rect shown) {
  const auto unlike = [&](const Picture& shot) {
    return how_unlike(lit_frame_pixels(shot, shown), visited);
  };
  // Judging the returned picture again yields the reason if the wait ran out.
  return unlike(session.picture_when([&](const Picture& shot) { return unlike(shot).empty(); }));
}

}  // namespace e2e
