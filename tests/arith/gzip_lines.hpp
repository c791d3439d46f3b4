#pragma once
// A gzip-compressed text file, read one line at a time.

#include <zlib.h>

#include <array>
#include <memory>
#include <string>

namespace talvo::testing {

class GzipLines {
 public:
  // Throws std::runtime_error when the file cannot be opened.
  explicit GzipLines(const std::string& path);

  // The next line without its line end; false at the end of the file. Throws
  // std::runtime_error on a read error.
  bool next(std::string& line);

 private:
  struct Closer {
    void operator()(gzFile file) const { gzclose(file); }
  };
  std::unique_ptr<gzFile_s, Closer> file_;
  std::array<char, 256> buffer_{};
};

}  // namespace talvo::testing
