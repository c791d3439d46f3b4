#pragma once
// What the page's address asks of the program: ?time=HH:MM:SS.hh replays that
// start-up reading, ?pace=N draws at most N points a second, ?screen=on keeps the
// screen on while the page is shown (by default it may sleep, as the program never
// holds off a screen saver). The address is taken as the command line is: a name it
// does not know, a name given twice or a bad value is refused, and nothing is drawn.

#include <string>
#include <string_view>
#include <vector>

#include "system/program_options.hpp"

namespace talvo {

// The options, or what is wrong with them in one line for the page to show.
struct PageRequest {
  ProgramOptions options;
  bool keep_screen_on = false;
  std::string refusal;  // empty when the options are good
};

// `parameters`: the address's query split at each '&', as written in the address
// (percent-encoded, '+' for a space), for example {"time=12:34:56.78", "pace=100"}.
// The first fault is refused; a value is quoted as the address writes it.
PageRequest read_page_options(const std::vector<std::string_view>& parameters);

}  // namespace talvo
