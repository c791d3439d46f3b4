#pragma once
// Standard output's words shown on the graphics screen as well, the way a console
// would: from the top-left cell, a carriage return back to the first column, a line
// feed down one row, long lines wrapping.

#include <cstdint>
#include <string_view>

#include "display/frame.hpp"

namespace talvo {

class ScreenConsole {
 public:
  static constexpr std::uint8_t attribute = 15;

  void write(Frame& frame, std::string_view text);

 private:
  void put(Frame& frame, char character);

  int row_ = 0;
  int column_ = 0;
};

}  // namespace talvo
