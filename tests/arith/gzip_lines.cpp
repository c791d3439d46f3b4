/*
 * Reads a compressed text file through zlib into a fixed buffer, which holds up to 255 characters
 * for each call of next.
 */
#include "gzip_lines.hpp"

#include <stdexcept>
#include <string_view>

namespace talvo::testing {

GzipLines::GzipLines(const std::string& path) : file_(gzopen(path.c_str(), "rb")) {
  if (!file_) throw std::runtime_error("cannot open " + path);
}

bool GzipLines::next(std::string& line) {
  if (gzgets(file_.get(), buffer_.data(), static_cast<int>(buffer_.size())) == nullptr) {
    // A null result means either the end or a failure; gzerror tells them apart.
    int error = Z_OK;
    gzerror(file_.get(), &error);
    if (error != Z_OK && error != Z_STREAM_END)
      throw std::runtime_error("cannot read test vectors");
    return false;
  }
  const std::string_view text(buffer_.data());
  // For a blank line the search gives npos, and npos + 1 wraps to 0: an empty line.
  line.assign(text.substr(0, text.find_last_not_of("\r\n") + 1));
  return true;
}

}  // namespace talvo::testing
