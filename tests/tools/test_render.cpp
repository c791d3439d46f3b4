// talvo-render's picture against the driver's own frame, read back with libpng's
// reader; and its refusals and failures.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "display/colours.hpp"
#include "display/layout.hpp"
#include "figure/arith/arith.hpp"
#include "figure/arith/backend.hpp"
#include "figure/clock_reading.hpp"
#include "figure/driver.hpp"
#include "render_run.hpp"
#include "support/backends.hpp"
#include "support/figure_model.hpp"
#include "support/palette_rgb.hpp"
#include "support/process.hpp"
#include "support/programs.hpp"
#include "system/display_services.hpp"

namespace talvo::testing {
namespace {

// Runs the renderer as its own process and compares the PNG it leaves, pixel by pixel, with a
// picture computed inside the test. For the screen frame, FrameServices feeds the real driver a
// scripted clock and key until an Ended exception stops it; expected_rgb then scales the frame
// that was left. For native frames the model draws the expected points instead. Both comparisons
// go through decode and run once for each arithmetic backend. The last two tests look only at exit
// status, messages and what is left in the folder: 2 for bad arguments, 1 for an output that
// cannot be written.
struct Ended {};

// What poll_key returns: empty at each poll except the one that brings the countdown to zero.
struct Key {
  bool pressed;
  bool empty() const { return !pressed; }
};

// The driver's services in memory: the display's own frame; a clock that reads
// `start` first, ends each figure before the `figure`-th at once and then stands
// still; a key at the poll after the `points`-th point.
template <ArithBackend Arith>
class FrameServices : public DisplayServices<Arith, FrameServices<Arith>> {
 public:
  // `points` must be at least 1: the countdown is unsigned and is lowered before it is compared,
  // so 0 would wrap round to a huge number of polls.
  FrameServices(Arith& arith, Real start, std::uint64_t figure, std::uint64_t points)
      : DisplayServices<Arith, FrameServices>(arith), polls_left_(points) {
    readings_.push_back(start);
    // Three readings for each figure to be skipped, with a jump of 1000 seconds between the first
    // and the second. For figure 3 the queue holds 1 + 2 * 3 = 7 readings; for figure 1 it holds
    // the start alone.
    for (std::uint64_t f = 1; f < figure; ++f)
      readings_.insert(readings_.end(), {1000, 2000, 2000});
  }

  // The base class depends on the template parameter, so its members are found only through
  // `this->`.
  void set_screen_mode(std::int16_t mode) { this->enter_screen_mode(mode); }
  Real seconds_since_midnight() {
    // The same reading as the first of each triple, returned for good once the queue is empty, so
    // no more time passes for the figure being drawn.
    if (readings_.empty()) return 1000;
    const Real reading = readings_.front();
    readings_.pop_front();
    return reading;
  }
  // One countdown serves the whole run and does not start again with a new figure. With `points` 1
  // the first poll already has the key.
  Key poll_key() { return {--polls_left_ == 0}; }
  // The driver expects no return from here, so an exception unwinds it, back to the handler in
  // driver_frame. A run-time error leaves the same way, with the frame as it stood.
  [[noreturn]] void end_program() { throw Ended{}; }
  [[noreturn]] void raise_error(RunTimeError, ErrorPlace) { throw Ended{}; }

  const Frame& frame() { return this->display().frame(); }
  const Palette& palette() { return this->display().palette(); }

 private:
  std::deque<Real> readings_;
  std::uint64_t polls_left_;
};

// Held by value, since the services that own the display end with driver_frame.
struct Shown {
  Frame frame;
  Palette palette;
};

// Runs the driver to its end in this process, with the backend the renderer is told to use, so
// that rounding is the same on both sides.
template <ArithBackend Arith>
Shown driver_frame(Arith& arith, TimeOfDay time, std::uint64_t figure, std::uint64_t points) {
  FrameServices<Arith> services(arith, clock_reading(time, arith), figure, points);
  ProgramState s;
  RandomState random;
  try {
    // Ended is the normal way out, which is why its handler is empty: the frame is read afterwards
    // from the services, declared outside the try block.
    run_program(s, random, arith, services);
  } catch (const Ended&) {
  }
  return {services.frame(), services.palette()};
}

// Each output pixel in the colour of the frame pixel under its centre, inside the
// centred 4:3 rectangle; black around it. 0xRRGGBB.
std::vector<std::uint32_t> expected_rgb(const Shown& shown, int width, int height) {
  const ScreenRect rect = picture_rect(width, height);
  std::vector<std::uint32_t> rgb(static_cast<std::size_t>(width * height), 0);
  for (int y = 0; y < rect.height; ++y) {
    for (int x = 0; x < rect.width; ++x) {
      // The centre of pixel x is x + 1/2; doubling both sides keeps the sum in whole numbers. In a
      // rectangle half as wide as the frame, x = 0 takes column 1 and x = 1 column 3. The largest
      // x still gives less than frame_width, so the lookup stays inside the frame.
      const int column = (2 * x + 1) * frame_width / (2 * rect.width);
      const int row = (2 * y + 1) * frame_height / (2 * rect.height);
      const Rgb c = rgbi_colour(shown.palette.colour(shown.frame.at(column, row)));
      // Rows are as long as the whole output, not the rectangle, so the bars beside it keep the
      // zero they were filled with.
      rgb[static_cast<std::size_t>((rect.y + y) * width + rect.x + x)] = packed_rgb(c);
    }
  }
  return rgb;
}

// The defaults describe a file that could not be read: no size and no pixels, which fails the
// comparisons in either test.
struct Decoded {
  int width = 0, height = 0;
  bool indexed = false;
  unsigned palette_entries = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB
};

// Reads the file in libpng's two steps. The size is filled in only after the second succeeds, so a
// damaged file keeps width and height 0.
Decoded decode(const std::filesystem::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Decoded decoded;
  if (png_image_begin_read_from_file(&image, file.c_str()) == 0) return decoded;
  // Taken before the format is overwritten below: at this point it still describes the file,
  // afterwards it is what the reader is asked to deliver.
  decoded.indexed = (image.format & PNG_FORMAT_FLAG_COLORMAP) != 0;
  decoded.palette_entries = image.colormap_entries;
  // Asks libpng to turn palette indices into three bytes a pixel. PNG_IMAGE_SIZE depends on this
  // format, so the buffer is sized after it.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) return decoded;
  decoded.width = static_cast<int>(image.width);
  decoded.height = static_cast<int>(image.height);
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
    decoded.rgb.push_back(std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 |
                          bytes[i + 2]);
  }
  return decoded;
}

// Pixels that only one picture has count as mismatches too, so an empty decode cannot pass. With 3
// and 5 pixels and one difference among the first three, the result is 1 + 5 - 3 = 3.
std::size_t count_mismatches(const std::vector<std::uint32_t>& a,
                             const std::vector<std::uint32_t>& b) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i] ? 1 : 0;
  return n + std::max(a.size(), b.size()) - std::min(a.size(), b.size());
}

// The parameter is the backend, passed to the renderer by name and used in the test's own
// computation.
class RenderOn : public ::testing::TestWithParam<ArithKind> {};

TEST_P(RenderOn, WritesTheDriversFrameScaledAsTheScreenShowsIt) {
  struct Case {
    TimeOfDay time;
    std::uint64_t figure, points;
    int width, height;  // 0: the default size
  };
  // Between them: the default size, a later figure, bars at the sides (1000x500), bars above and
  // below (333x640), midnight, the last hundredth of the day, and a single point.
  const Case cases[] = {
      {{12, 34, 56, 78}, 1, 300'000, 0, 0},
      {{12, 34, 56, 78}, 3, 50'000, 1000, 500},
      {{0, 0, 0, 0}, 2, 20'000, 333, 640},
      {{23, 59, 59, 99}, 1, 1, 64, 48},
  };
  const TemporaryDirectory directory;
  const std::filesystem::path file = directory.path() / "figure.png";
  for (const Case& c : cases) {
    const std::string name =
        fmt::format("{:02}:{:02}:{:02}.{:02} figure {} points {}", c.time.hour, c.time.minute,
                    c.time.second, c.time.hundredths, c.figure, c.points);
    std::vector<std::string> arguments{"--arith",
                                       std::string(arith_name(GetParam())),
                                       "--time",
                                       fmt::format("{:02}:{:02}:{:02}.{:02}", c.time.hour,
                                                   c.time.minute, c.time.second, c.time.hundredths),
                                       "--figure",
                                       std::to_string(c.figure),
                                       "--points",
                                       std::to_string(c.points),
                                       "--output",
                                       file.string()};
    // Without --size the renderer picks its own default, which the test expects to be 1280x960.
    if (c.width != 0)
      arguments.insert(arguments.end(), {"--size", fmt::format("{}x{}", c.width, c.height)});
    const RenderRun run = render(arguments);
    ASSERT_EQ(run.status, 0) << name << ": " << run.messages;
    EXPECT_EQ(run.messages, "") << name;  // no progress when standard error is no terminal

    // Each backend is a type of its own, so the lambda is generic and driver_frame is instantiated
    // for each.
    const Shown shown = with_arith(
        GetParam(), [&](auto& arith) { return driver_frame(arith, c.time, c.figure, c.points); });
    const int width = c.width != 0 ? c.width : 1280, height = c.width != 0 ? c.height : 960;
    const Decoded decoded = decode(file);
    EXPECT_TRUE(decoded.indexed) << name;
    EXPECT_EQ(decoded.palette_entries, 16U) << name;
    EXPECT_EQ(decoded.width, width) << name;
    EXPECT_EQ(decoded.height, height) << name;
    const std::vector<std::uint32_t> expected = expected_rgb(shown, width, height);
    EXPECT_EQ(count_mismatches(decoded.rgb, expected), 0U) << name;
    // Two black pictures would agree as well, so a run of many points must also light more than
    // 1000 pixels. The single-point case is exempt.
    if (c.points > 1000) {
      EXPECT_GT(std::count_if(expected.begin(), expected.end(), [](auto rgb) { return rgb != 0; }),
                1000)
          << name;
    }
  }
}

// A figure by its parameters on a frame of the picture's own pixels, against the
// model's frame of that size through the view as widened: the program's palette by
// each pixel's last point, or, for the density, which pixels were visited. Views of
// the frame's aspect and wider or taller ones; corners in either order; most points
// off the frame in the smaller views.
TEST_P(RenderOn, ANativeFrameIsTheModelsFrameOfThatSize) {
  struct Case {
    std::vector<std::string> arguments;
    float a, b, x0, y0;
    float x_min, y_min, x_max, y_max;  // the view widened to the frame's aspect
    int width, height;
    bool density = false;
  };
  // The first two views have their frame's 2:1 aspect and stay as given, the second with its
  // corners put in order. The others use the default view, -30,-15 to 30,15: it fits 300x150 as it
  // is, grows in height to 60 for 150x150, and in width to 120 for 400x100. Where --b or --start
  // is left out, the model gets the defaults expected of the renderer, 0.9998 and 0,12.1.
  const Case cases[] = {
      {{"--a", "0.81", "--view", "0,0,20,10"}, 0.81F, 0.9998F, 0, 12.1F, 0, 0, 20, 10, 200, 100},
      {{"--a=-0.4", "--b", "0.95", "--start", "1,1", "--view=12,6,-12,-6"},
       -0.4F,
       0.95F,
       1,
       1,
       -12,
       -6,
       12,
       6,
       240,
       120},
      {{"--a", "0.81"}, 0.81F, 0.9998F, 0, 12.1F, -30, -30, 30, 30, 150, 150},
      {{"--a", "0.81"}, 0.81F, 0.9998F, 0, 12.1F, -60, -15, 60, 15, 400, 100},
      {{"--a", "0.3", "--b", "1", "--start=-10,5.5", "--colouring", "density"},
       0.3F,
       1,
       -10,
       5.5F,
       -30,
       -15,
       30,
       15,
       300,
       150,
       true},
  };
  constexpr std::uint64_t points = 200'000;
  const TemporaryDirectory directory;
  const std::filesystem::path file = directory.path() / "figure.png";
  for (const Case& c : cases) {
    std::vector<std::string> arguments{"--arith",  std::string(arith_name(GetParam())),
                                       "--frame",  "native",
                                       "--points", std::to_string(points),
                                       "--size",   fmt::format("{}x{}", c.width, c.height),
                                       "--output", file.string()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const std::string name = fmt::format("{}", fmt::join(c.arguments, " "));
    const RenderRun run = render(arguments);
    ASSERT_EQ(run.status, 0) << name << ": " << run.messages;

    model::Frame frame(c.width, c.height);
    frame.draw(model::Orbit(c.a, c.b, c.x0, c.y0), c.x_min, c.y_min, c.x_max, c.y_max, points);
    const Decoded decoded = decode(file);
    // Stops here on a wrong size, since the loop below indexes both arrays with one counter.
    ASSERT_EQ(decoded.rgb.size(), frame.last_point.size()) << name;
    std::size_t mismatches = 0, lit = 0;
    for (std::size_t i = 0; i < decoded.rgb.size(); ++i) {
      // The number of the last point to land on this pixel, or 0 when none did.
      const std::uint64_t n = frame.last_point[i];
      lit += n != 0 ? 1 : 0;
      if (c.density) {
        // For the density only lit against unlit is compared; the shade itself is not checked.
        mismatches += (decoded.rgb[i] != 0) != (n != 0) ? 1 : 0;
        continue;
      }
      mismatches += decoded.rgb[i] != last_point_rgb(n) ? 1 : 0;
    }
    EXPECT_EQ(mismatches, 0U) << name;
    // Keeps a blank picture from passing against a blank model frame.
    EXPECT_GT(lit, 500U) << name;
  }
}

// The backend's name becomes the end of the test's name, so a failure shows which arithmetic it
// came from.
INSTANTIATE_TEST_SUITE_P(Backends, RenderOn, ::testing::ValuesIn(backend_kinds()),
                         [](const auto& param) { return std::string(arith_name(param.param)); });

TEST(Render, RefusesBadArgumentsAndWritesNothing) {
  const TemporaryDirectory directory;
  const std::string file = (directory.path() / "figure.png").string();
  // Some of these would pass a careless parser: 4294967297 is 2^32 + 1 and becomes 1 when cut to
  // 32 bits, and number readers such as strtol skip leading spaces and accept a plus sign. The
  // view 1,2,1,4 has no width. The one from -3e38 to 3e38 has corners that fit a float, but its
  // width of 6e38 does not.
  const std::vector<std::vector<std::string>> cases = {
      {"--size", "0x10", "--output", file},
      {"--size", "640", "--output", file},
      {"--size", "640x480x2", "--output", file},
      {"--size", "99999x10", "--output", file},
      {"--size", "4294967297x960", "--output", file},
      {"--size", " 640x 480", "--output", file},
      {"--size", "640x+480", "--output", file},
      {"--figure", "0", "--output", file},
      {"--points", "-1", "--output", file},
      {"--arith", "vax", "--output", file},
      {"--time", "25:00:00.00", "--output", file},
      {"--time", "12:60", "--output", file},
      {"--time", "abc", "--output", file},
      {"--bogus", "--output", file},
      {"--points", "10"},
      {"--a", "0.8", "--time", "12:00:00.00", "--output", file},
      {"--a", "0.8", "--figure", "2", "--output", file},
      {"--start", "1,2", "--output", file},
      {"--a", "0.8", "--view", "1,2,1,4", "--output", file},
      {"--a", "0.8", "--view", "1,2,3", "--output", file},
      {"--frame", "wide", "--output", file},
      {"--colouring", "density", "--output", file},
      {"--frame", "native", "--view=-3e38,-1,3e38,1", "--size", "10x100", "--output", file},
  };
  for (const auto& arguments : cases) {
    const std::string shown = fmt::format("{}", fmt::join(arguments, " "));
    const RenderRun run = render(arguments);
    // Status 2 marks a mistake in the arguments, apart from the 1 of a failed output.
    EXPECT_EQ(run.status, 2) << shown;
    EXPECT_TRUE(run.messages.starts_with("talvo-render: ")) << shown << ": " << run.messages;
    EXPECT_NE(run.messages.find("\nTry 'talvo-render --help'"), std::string::npos) << shown;
  }
  // Checked once after all the cases, which share the folder: not one may have created a file,
  // even where --output was valid.
  EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

// Two ways to fail: a folder that does not exist, and a name already held by a directory. The
// message must begin with the output's path as it was given.
TEST(Render, AnOutputThatCannotBeWrittenFailsAndLeavesNoFile) {
  const TemporaryDirectory directory;
  const std::filesystem::path taken = directory.path() / "taken.png";
  std::filesystem::create_directory(taken);
  for (const std::filesystem::path& output : {directory.path() / "missing" / "figure.png", taken}) {
    const RenderRun run = render({"--points", "1000", "--output", output.string()});
    EXPECT_EQ(run.status, 1) << output;
    EXPECT_TRUE(run.messages.starts_with("talvo-render: " + output.string() + ": "))
        << output << ": " << run.messages;
  }
  const auto left = std::distance(std::filesystem::directory_iterator(directory.path()),
                                  std::filesystem::directory_iterator());
  EXPECT_EQ(left, 1);  // the directory in the way, and nothing beside it
}

}  // namespace
}  // namespace talvo::testing
