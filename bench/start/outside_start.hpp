#pragma once
// Times talvo's start and end as a user meets them, from outside, on the X server of
// DISPLAY (whose root must be black, as Xvfb's with -br): from the exec to the first
// point on the screen, and from a key given to the server to the process reaped.

#include <optional>
#include <string>
#include <vector>

namespace talvo::bench {

struct StartTimes {
  double first_point_ms = 0, key_to_gone_ms = 0;
};

// Starts `program --window-keys` afresh `runs` times, one after the other, gives each
// a key a third of a second after its first point, and gives each run's times; with `each_run`, a
// line per run on standard output as it ends. Gives nothing, after a line on standard error, when
// the display cannot be read, the screen is not black before a start, or a start fails or shows
// nothing in 10 s.
std::optional<std::vector<StartTimes>> time_starts(const std::string& program, int runs,
                                                   bool each_run);

// The median of each figure; `runs` must not be empty.
StartTimes medians(const std::vector<StartTimes>& runs);

// The medians as the benches print them, one `name value` line each.
void print_medians(const StartTimes& times);

}  // namespace talvo::bench
