/*
 * Turns text into character cells of the frame, keeping the cursor between calls so that later
 * text carries on.
 */
#include "display/screen_console.hpp"

#include "display/text.hpp"

namespace talvo {

void ScreenConsole::write(Frame& frame, std::string_view text) {
  for (const char character : text) put(frame, character);
}

void ScreenConsole::put(Frame& frame, char character) {
  if (character == '\r') {
    column_ = 0;
  } else if (character == '\n') {
    ++row_;
  } else {
    // Wrapping waits for the next character, so 80 characters followed by "\r\n" move down one
    // row, not two.
    if (column_ == text_columns) {
      column_ = 0;
      ++row_;
    }
    draw_text(frame, row_, column_, std::string_view(&character, 1), attribute);
    ++column_;
  }
}

}  // namespace talvo
