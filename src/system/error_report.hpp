#pragma once
// The words that end a run after a run-time error, byte for byte.

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "figure/run_time_error.hpp"

namespace talvo {

// The report's message for an error number; numbers without one are "Unprintable error".
constexpr std::string_view error_message(std::int16_t number) {
  switch (number) {
    case 5:
      return "Illegal function call";
    case 6:
      return "Overflow";
    case 11:
      return "Division by zero";
    default:
      return "Unprintable error";
  }
}

// CR LF, the message, the module and the failing place, CR LF.
inline std::string error_report(std::int16_t number, ErrorPlace where) {
  return fmt::format("\r\n{} in module TALVO    at address {:04X}:{:04X}\r\n",
                     error_message(number), where.segment, where.offset);
}

// Shown after the report only when a person sits at the terminal.
inline constexpr std::string_view return_prompt = "\r\nHit any key to return to system";
inline constexpr std::string_view after_prompt = "\r\n";

}  // namespace talvo
