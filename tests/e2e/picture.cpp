/*
 * Parses a binary PPM screenshot into a Picture and answers the tests' questions about its pixels.
 * from_ppm checks the sample count against the header, because at() later indexes the samples
 * without any check. The counting functions walk the screen's own pixels, while lit_frame_pixels
 * goes from each frame pixel to a single screen pixel. describe_some turns such a set of frame
 * pixels into text.
 */
#include "picture.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <stdexcept>

namespace e2e {
namespace {

constexpr std::array<Rgb, 16> rgbi_colours{{{0, 0, 0},
                                            {0, 0, 170},
                                            {0, 170, 0},
                                            {0, 170, 170},
                                            {170, 0, 0},
                                            {170, 0, 170},
                                            {170, 85, 0},
                                            {170, 170, 170},
                                            {85, 85, 85},
                                            {85, 85, 255},
                                            {85, 255, 85},
                                            {85, 255, 255},
                                            {255, 85, 85},
                                            {255, 85, 255},
                                            {255, 255, 85},
                                            {255, 255, 255}}};

// The match is exact: a blend such as {84, 85, 85} is not one of the sixteen, so scaling that
// mixes neighbouring colours is noticed.
bool is_rgbi(Rgb colour) {
  return std::find(rgbi_colours.begin(), rgbi_colours.end(), colour) != rgbi_colours.end();
}

// Reads the header's numbers one by one, skipping blanks and comments.
class HeaderReader {
 public:
  explicit HeaderReader(std::string_view text) : text_(text) {}

  // Leaves the position on the first byte after the digits, where rest() expects it. No digit, as
  // at a minus sign or the end of the text, is an error. The limit of six digits keeps std::stoi
  // within an int: 999999 is the largest number taken.
  int number() {
    skip_blanks_and_comments();
    const std::size_t start = position_;
    while (position_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[position_]))) {
      ++position_;
    }
    if (position_ == start || position_ - start > 6) throw std::runtime_error("bad PPM header");
    return std::stoi(std::string(text_.substr(start, position_ - start)));
  }
  // The one blank after the last number, then the samples.
  std::string_view rest() const { return text_.substr(std::min(position_ + 1, text_.size())); }

 private:
  void skip_blanks_and_comments() {
    while (position_ < text_.size()) {
      if (text_[position_] == '#') {
        // Stops on the line feed, which the next turn skips as a blank. A comment without one
        // gives npos, cut here to the end of the text.
        position_ = std::min(text_.find('\n', position_), text_.size());
      } else if (std::isspace(static_cast<unsigned char>(text_[position_]))) {
        ++position_;
      } else {
        return;
      }
    }
  }

  std::string_view text_;
  std::size_t position_ = 0;
};

}  // namespace

Picture Picture::from_ppm(std::string_view ppm) {
  if (!ppm.starts_with("P6")) throw std::runtime_error("not a binary PPM");
  HeaderReader header(ppm.substr(2));
  Picture picture;
  // Each call moves the reader on, so width, height and largest sample must be read in this order,
  // and rest() only after all three.
  picture.width_ = header.number();
  picture.height_ = header.number();
  if (header.number() != 255) throw std::runtime_error("PPM samples are not 8-bit");
  const std::string_view samples = header.rest();
  const auto size = static_cast<std::size_t>(picture.width_ * picture.height_ * 3);
  if (samples.size() != size) throw std::runtime_error("PPM has the wrong number of samples");
  picture.samples_ = std::string(samples);
  return picture;
}

// In a picture 4 wide, (1, 2) starts at sample (2 * 4 + 1) * 3 = 27.
Rgb Picture::at(int x, int y) const {
  const auto i = static_cast<std::size_t>((y * width_ + x) * 3);
  return {static_cast<std::uint8_t>(samples_[i]), static_cast<std::uint8_t>(samples_[i + 1]),
          static_cast<std::uint8_t>(samples_[i + 2])};
}

std::size_t count_non_rgbi(const Picture& picture) {
  std::size_t count = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) count += is_rgbi(picture.at(x, y)) ? 0 : 1;
  }
  return count;
}

// The right and bottom edges lie outside `shown`, so a rectangle of width 0 contains nothing and
// every lit pixel counts.
std::size_t count_lit_outside(const Picture& picture, Rect shown) {
  std::size_t count = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const bool inside =
          x >= shown.x && x < shown.x + shown.width && y >= shown.y && y < shown.y + shown.height;
      count += !inside && picture.at(x, y) != black ? 1 : 0;
    }
  }
  return count;
}

// `shown` must lie within the picture, as at() checks no bounds.
FramePixels lit_frame_pixels(const Picture& picture, Rect shown) {
  FramePixels lit;
  for (int row = 0; row < talvo::frame_height; ++row) {
    // The middle of the cell, (row + 1/2) * height / frame_height, in whole numbers. With 200 rows
    // on a height of 768, row 0 looks at y = 1 and row 199 at y = 766.
    const int y = shown.y + (2 * row + 1) * shown.height / (2 * talvo::frame_height);
    for (int column = 0; column < talvo::frame_width; ++column) {
      const int x = shown.x + (2 * column + 1) * shown.width / (2 * talvo::frame_width);
      lit[frame_index(column, row)] = picture.at(x, y) != black;
    }
  }
  return lit;
}

// Stops after eight pixels and gives an empty string when none is set. With 640 columns, index
// 1285 becomes "(5,2) ".
std::string describe_some(const FramePixels& pixels) {
  std::string text;
  int shown = 0;
  for (std::size_t i = 0; i < pixels.size() && shown < 8; ++i) {
    if (!pixels[i]) continue;
    text += fmt::format("({},{}) ", i % talvo::frame_width, i / talvo::frame_width);
    ++shown;
  }
  return text;
}

}  // namespace e2e
