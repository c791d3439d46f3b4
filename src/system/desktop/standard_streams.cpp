/*
 * Wraps descriptors 0, 1 and 2 in calls that never hand an errno to the caller. Both writers share
 * one loop that drops what it cannot deliver, while the reader waits on input and a wake
 * descriptor together and sorts the result into three outcomes.
 */
#include "system/desktop/standard_streams.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <optional>

#include "time/desktop/elapsed_time.hpp"

namespace talvo {

TerminalStreams TerminalStreams::of_this_process() {
  return {isatty(STDIN_FILENO) == 1, isatty(STDOUT_FILENO) == 1};
}

namespace {

void write_all(int descriptor, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    // A write may take only part: if 4 of 10 bytes go out, the next turn starts at the fifth.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

// Opening takes the lowest free number, which, the lower ones being open, is the one
// that was closed.
void open_closed_standard_descriptors() {
  // Ascending order matters: with 0 and 2 closed, starting at 2 would open 0 write-only.
  for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  }
}

void write_standard_output(std::string_view bytes) noexcept { write_all(STDOUT_FILENO, bytes); }
void write_standard_error(std::string_view bytes) noexcept { write_all(STDERR_FILENO, bytes); }

InputByte read_standard_input(int timeout_ms, int wake_descriptor) {
  std::array<pollfd, 2> watch{pollfd{STDIN_FILENO, POLLIN, 0}, pollfd{wake_descriptor, POLLIN, 0}};
  const std::optional<std::uint64_t> timeout_ns =
      timeout_ms < 0 ? std::nullopt : std::optional(ns_of_ms(timeout_ms));
  // Any event on input counts, so a hang-up without data still reaches read, which then gives 0,
  // the end. Input ready together with the wake descriptor is read first.
  if (wait_for_ready(watch.data(), watch.size(), timeout_ns) <= 0 || watch[0].revents == 0) {
    return {InputByte::Outcome::nothing_yet};
  }
  std::uint8_t byte = 0;
  const ssize_t got = read(STDIN_FILENO, &byte, 1);
  if (got == 1) return {InputByte::Outcome::byte, byte};
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return {InputByte::Outcome::nothing_yet};
  return {InputByte::Outcome::end_of_input};
}

}  // namespace talvo
