#pragma once
// Where a tool writes the file it was asked for, so that nothing but that file's
// contents ever changes: a regular file is replaced whole or not at all and keeps its
// mode, owner and links; a symbolic link's target is written; a device or a FIFO is
// written through in place and never replaced; "-" is standard output, and a name
// that reaches a descriptor already open (/dev/stdout, /dev/fd/N) is that descriptor,
// written through at its offset.

#include <sys/stat.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace talvo {

// Why the output cannot be written, worded for the line "tool: NAME: reason".
struct OutputFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class SafeOutput {
 public:
  // Checks `name` and readies it before any work is done: a missing or unwritable
  // folder, a name too long, a directory, a block device or a terminal are refused
  // here (throws OutputFailure). Opening a FIFO waits for its reader, as a shell's
  // redirection does.
  explicit SafeOutput(const std::string& name);
  SafeOutput(const SafeOutput&) = delete;
  SafeOutput& operator=(const SafeOutput&) = delete;
  // Removes what was written unless it was committed.
  ~SafeOutput();

  // What to write into; the bytes reach the output only through commit().
  std::FILE* stream() const { return stream_; }
  // A warning the user should see (an owner that cannot be kept), or empty.
  const std::string& notice() const { return notice_; }
  // Flushes and puts the output in place; throws OutputFailure, leaving the earlier
  // contents of a regular file untouched and no temporary file behind.
  void commit();

 private:
  enum class Kind { replaced, copied_into_links, written_through };

  void open_temporary_beside(const struct stat* existing);
  void open_in_place(const struct stat& existing);
  void write_through_descriptor(int descriptor);
  void finish_stream();
  void put_in_place();

  std::string target_;     // the file to end up with, links resolved
  std::string temporary_;  // the file written first, when there is one
  Kind kind_ = Kind::replaced;
  std::FILE* stream_ = nullptr;
  std::string notice_;
};

}  // namespace talvo
