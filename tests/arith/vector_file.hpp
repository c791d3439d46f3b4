#pragma once
// A gzip-compressed file of test vectors, read one line at a time.

#include <zlib.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace talvo::testing {

class VectorFile {
 public:
  // Throws std::runtime_error when the file cannot be opened.
  explicit VectorFile(const std::string& path);

  // The space-separated fields of the next line, valid until the next call; false
  // at the end of the file. Throws std::runtime_error on a read error.
  bool next(std::vector<std::string_view>& fields);

 private:
  struct Closer {
    void operator()(gzFile file) const { gzclose(file); }
  };
  std::unique_ptr<gzFile_s, Closer> file_;
  std::array<char, 256> line_{};
};

}  // namespace talvo::testing
