#pragma once
// What the page's address asks of the program: ?time=HH:MM:SS.hh replays that
// start-up reading, ?pace=N draws at most N points a second. Other parameters are
// passed over: links to a page often carry parameters of their own.

#include <string>
#include <string_view>
#include <vector>

#include "system/program_options.hpp"

namespace talvo {

// The options, or what is wrong with them in one line for the page to show.
struct PageRequest {
  ProgramOptions options;
  std::string refusal;  // empty when the options are good
};

// `parameters` as the browser decodes the address's query, one "name=value" each,
// for example {"time=12:34:56.78", "pace=100"}. The first bad one is refused.
PageRequest read_page_options(const std::vector<std::string_view>& parameters);

}  // namespace talvo
