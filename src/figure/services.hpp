#pragma once
// What the driver reaches the screen, the clock and the keys through, chosen at
// compile time: a service set that lacks an operation, or gives it another type, is
// refused by name where the driver is instantiated.

#include <concepts>
#include <cstdint>

#include "figure/real.hpp"
#include "figure/run_time_error.hpp"

namespace talvo {

// The one screen mode the driver asks for and the display gives: 640 x 200 pixels
// in sixteen colours.
inline constexpr std::int16_t graphics_screen_mode = 8;

template <class Services>
concept DriverServices = requires(Services& services, std::int16_t number, std::int32_t colour,
                                  Real r, RunTimeError error, ErrorPlace where) {
  // The display: each call raises its own run-time errors through raise_error.
  services.set_screen_mode(number);
  services.clear_screen();
  services.set_palette_entry(number, colour);
  services.set_world_window(r, r, r, r);
  services.plot_point(r, r, number);
  // The clock, read often: the time of day in seconds.
  { services.seconds_since_midnight() } -> std::same_as<Real>;
  // A key string, empty when no key waits.
  { services.poll_key().empty() } -> std::convertible_to<bool>;
  // Both never return.
  services.end_program();
  services.raise_error(error, where);
};

// Services whose platform needs turns of its own while the program runs, as a page
// on the browser's one thread does. The point loop looks once a pass whether one is
// due and, if so, returns to a caller outside it, which takes the turn: so no
// function that holds the loop can suspend the program.
template <class Services>
concept TakesTurns = requires(Services& services) {
  // Cheap enough for every pass; set by the clock's readings and the key polls.
  { services.turn_is_due() } -> std::convertible_to<bool>;
  // Called between passes only; may suspend the program until the turn is over.
  services.take_turn();
};

}  // namespace talvo
