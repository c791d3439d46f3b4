/*
 * Reads a gzip file line by line and splits each line into fields. The fields are views into one
 * reused buffer, so each call to next() overwrites the text behind the earlier ones.
 */
#include "vector_file.hpp"

#include <algorithm>
#include <stdexcept>

namespace talvo::testing {

VectorFile::VectorFile(const std::string& path) : file_(gzopen(path.c_str(), "rb")) {
  if (!file_) throw std::runtime_error("cannot open " + path);
}

bool VectorFile::next(std::vector<std::string_view>& fields) {
  fields.clear();
  if (gzgets(file_.get(), line_.data(), static_cast<int>(line_.size())) == nullptr) {
    // gzgets returns null both at the end and on failure; gzerror tells which.
    int error = Z_OK;
    gzerror(file_.get(), &error);
    if (error != Z_OK && error != Z_STREAM_END)
      throw std::runtime_error("cannot read test vectors");
    return false;
  }
  std::string_view rest(line_.data());
  while (!rest.empty()) {
    const auto start = rest.find_first_not_of(" \r\n");
    if (start == std::string_view::npos) break;
    rest.remove_prefix(start);
    const auto end = std::min(rest.find_first_of(" \r\n"), rest.size());
    fields.push_back(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  return true;
}

}  // namespace talvo::testing
