/*
 * Checks the text of a runtime error's report and the way a console lays text on a frame. The
 * report is compared as a whole string, line ends included; for the console the expected frame is
 * built with draw_text and compared cell by cell.
 */
#include <gtest/gtest.h>

#include <string>

#include "display/screen_console.hpp"
#include "display/text.hpp"
#include "system/error_report.hpp"

namespace talvo {
namespace {

TEST(ErrorReport, NamesTheMessageTheModuleAndThePlace) {
  struct Case {
    std::int16_t number;
    ErrorPlace where;
    std::string report;
  };
  const Case cases[] = {
      {5, place::set_screen_mode,
       "\r\nIllegal function call in module TALVO    at address 0001:0010\r\n"},
      {6, place::map_step, "\r\nOverflow in module TALVO    at address 0002:0020\r\n"},
      {11, {0xABCD, 0x00EF}, "\r\nDivision by zero in module TALVO    at address ABCD:00EF\r\n"},
      {7, {0xFFFF, 0}, "\r\nUnprintable error in module TALVO    at address FFFF:0000\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_report(c.number, c.where), c.report) << c.number;
}

void expect_same_frame(const Frame& shown, const Frame& expected) {
  for (int row = 0; row < frame_height; ++row) {
    for (int column = 0; column < frame_width; ++column) {
      ASSERT_EQ(shown.at(column, row), expected.at(column, row)) << column << "," << row;
    }
  }
}

TEST(ScreenConsole, WritesLikeAConsoleFromTheTopLeft) {
  Frame shown;
  ScreenConsole console;
  console.write(shown, "\r\nOverflow\r\n");
  // A full row of X pushes the next character to a new row, so YZ starts row 3; the carriage
  // return goes back to column 0 there and A replaces the Y, leaving AZ.
  console.write(shown, std::string(text_columns, 'X') + "YZ\rA");

  Frame expected;
  draw_text(expected, 1, 0, "Overflow", 15);
  draw_text(expected, 2, 0, std::string(text_columns, 'X'), 15);
  draw_text(expected, 3, 0, "AZ", 15);
  expect_same_frame(shown, expected);
}

}  // namespace
}  // namespace talvo
