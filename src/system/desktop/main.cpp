// The program: start-up, then the driver on the real services until they end it.

#include <fmt/format.h>

#include <cstdlib>
#include <new>
#include <string_view>
#include <system_error>

#include "figure/arith/arith.hpp"
#include "figure/driver.hpp"
#include "system/desktop/real_services.hpp"
#include "system/desktop/standard_streams.hpp"
#include "system/program_options.hpp"
#include "system/startup.hpp"

namespace {

// A launcher's /dev/null is no keyboard: with --window-keys the keys come from the
// window, as if standard input were the terminal. A screen saver reads no input and
// has no key to answer the error prompt with, so it shows none.
talvo::TerminalStreams keys_from(talvo::TerminalStreams terminals,
                                 const talvo::ProgramOptions& options) {
  if (options.window_keys) terminals.input = true;
  if (options.saver_window) terminals = {.input = true, .output = false};
  return terminals;
}

constexpr std::string_view out_of_memory = "\r\nOut of memory\r\n";

// A thread that cannot be had is memory that cannot be had: its stack.
bool is_want_of_memory(std::error_code code) {
  return code == std::errc::not_enough_memory || code == std::errc::resource_unavailable_try_again;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace talvo;
  open_closed_standard_descriptors();
  Screen::before_threads_start();
  const CommandLine command_line =
      read_command_line(argc, argv, std::getenv("XSCREENSAVER_WINDOW"), HelpPlatform::desktop);
  if (command_line.exit_status) return *command_line.exit_status;
  try {
    SignalWatch signals;
    const TerminalStreams terminals =
        keys_from(TerminalStreams::of_this_process(), command_line.options);
    const No87Request no87 = no87_request(std::getenv("NO87"));
    write_standard_output(no87.notice);
    // Never returns: the services end the program, normally or with an error report,
    // by throwing ProgramEnd.
    const ArithKind kind = command_line.options.arith.value_or(choose_arith(no87.software));
    with_arith(kind, [&](auto& arith) {
      RealServices services(arith, command_line.options, signals, terminals);
      ProgramState state;
      RandomState random;
      run_program(state, random, arith, services);
    });
  } catch (const ProgramEnd& end) {
    if (end.without_teardown) std::_Exit(end.status);
    return end.status;
  } catch (const std::bad_alloc&) {
    write_standard_output(out_of_memory);
  } catch (const std::system_error& failure) {
    write_standard_error(fmt::format("talvo: {}\n", failure.what()));
    if (is_want_of_memory(failure.code())) write_standard_output(out_of_memory);
  }
  return 1;  // start-up failed
}
