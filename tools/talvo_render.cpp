// Saves the picture that talvo's screen would show after so many points of one figure
// of a start-up reading, or of the figure of the parameters given, as an indexed PNG
// in the sixteen RGBI colours; or drawn at the picture's own pixels, coloured so or by
// how often each pixel was visited.

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "display/density_colours.hpp"
#include "display/display.hpp"
#include "display/view_frame.hpp"
#include "figure/arith/arith.hpp"
#include "figure/arith/backend.hpp"
#include "figure/clock_reading.hpp"
#include "figure/driver.hpp"
#include "figure/time_of_day.hpp"
#include "indexed_png.hpp"
#include "render_progress.hpp"
#include "safe_output.hpp"
#include "system/command_line_conventions.hpp"
#include "system/command_line_options.hpp"
#include "system/display_services.hpp"
#include "system/error_report.hpp"
#include "system/figure_text/figure_options.hpp"
#include "time/system_time.hpp"

namespace talvo {
namespace {

constexpr int failed_status = 1;
constexpr const char* program = "talvo-render";
// Sides beyond this would take gigabytes for one picture.
constexpr int largest_side = 16384;
// A figure skipped takes microseconds: tell how far the skipping has come this often.
constexpr std::uint64_t figures_between_progress = 1 << 12;

struct PictureSize {
  int width, height;
};

// WxH in plain decimal digits, each side from 1 to largest_side; nothing else.
std::optional<PictureSize> parse_picture_size(std::string_view text) {
  const auto side = [](std::string_view digits) -> std::optional<int> {
    int value = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, value);
    const bool plain = !digits.empty() && digits.front() != '-' && digits.front() != '+';
    if (!plain || error != std::errc{} || stop != end || value < 1 || value > largest_side) {
      return std::nullopt;
    }
    return value;
  };
  const std::size_t cross = text.find('x');
  if (cross == std::string_view::npos) return std::nullopt;
  const std::optional<int> width = side(text.substr(0, cross));
  const std::optional<int> height = side(text.substr(cross + 1));
  if (!width || !height) return std::nullopt;
  return PictureSize{*width, *height};
}

// The program's 640 x 200 frame scaled as the screen scales it, or a frame of the
// picture's own pixels.
enum class FrameKind { program_frame, native_frame };
// The program's cycling palette, or the density of visits.
enum class Colouring { palette, density };

struct RenderOptions {
  ArithKind arith = choose_arith(std::getenv("NO87") != nullptr);
  TimeOfDay time{};
  std::uint64_t figure = 1;
  FigureParameters parameters;
  View view = figure_default::view;
  View widened_view{};  // the view widened to the picture's aspect, for --frame native
  FrameKind frame = FrameKind::program_frame;
  Colouring colouring = Colouring::palette;
  std::uint64_t points = 10'000'000;
  PictureSize size{1280, 960};
  std::string output;
};

struct RunTimeFailure {
  RunTimeError error;
};

struct NoKey {
  static constexpr bool empty() { return true; }
};

// The driver's services for one still picture: the clock stands at the reading, no
// key ever comes, and a run-time error ends the render.
template <ArithBackend Arith>
class RenderServices : public DisplayServices<Arith, RenderServices<Arith>> {
 public:
  RenderServices(Arith& arith, Real reading, RenderProgress& progress)
      : DisplayServices<Arith, RenderServices>(arith), reading_(reading), progress_(progress) {}

  void set_screen_mode(std::int16_t mode) { this->enter_screen_mode(mode); }
  Real seconds_since_midnight() const { return reading_; }
  // Called once per point: the place to tell how far the render has come.
  NoKey poll_key() {
    if (--polls_until_progress_ == 0) [[unlikely]] {
      polls_until_progress_ = polls_between_progress;
      progress_.at(polls_ += polls_between_progress);
    }
    return {};
  }
  [[noreturn]] void end_program() { std::abort(); }  // no key ever comes
  [[noreturn]] void raise_error(RunTimeError error, ErrorPlace) { throw RunTimeFailure{error}; }

  const Frame& frame() { return this->display().frame(); }
  const Palette& palette() { return this->display().palette(); }

 private:
  static constexpr std::uint64_t polls_between_progress = 1 << 20;

  Real reading_;
  RenderProgress& progress_;
  std::uint64_t polls_until_progress_ = polls_between_progress;
  std::uint64_t polls_ = 0;
};

// On the program's frame, as the services above; on a frame of the picture's own
// pixels, each point counted there instead.
template <ArithBackend Arith, class Pixels>
class ViewRenderServices : public RenderServices<Arith> {
 public:
  ViewRenderServices(Arith& arith, Real reading, RenderProgress& progress, const View& view,
                     PictureSize size)
      : RenderServices<Arith>(arith, reading, progress),
        view_(arith, view, size.width, size.height) {}

  void plot_point(Real x, Real y, std::int16_t attribute) { view_.plot_point(x, y, attribute); }
  const ViewFrame<Arith, Pixels>& view_frame() const { return view_; }

 private:
  ViewFrame<Arith, Pixels> view_;
};

// The figure rendered: the parameters', or the reading's, whose earlier figures still
// take their random draws.
template <ArithBackend Arith>
Figure chosen_figure(const RenderOptions& options, RandomState& random, Arith& arith) {
  if (const std::optional<Figure> figure = options.parameters.figure()) return *figure;
  RenderProgress figures_progress("figures", options.figure);
  Figure figure;
  for (std::uint64_t f = 1; f <= options.figure; ++f) {
    figure = program_figure(random, arith);
    if (f % figures_between_progress == 0) figures_progress.at(f);
  }
  figures_progress.finish();
  return figure;
}

// The program's own start-up, then the chosen figure through the view, its points
// counted from zero.
template <ArithBackend Arith, class Services>
void draw(const RenderOptions& options, Arith& arith, Services& services,
          RenderProgress& progress) {
  RandomState random;
  start_program(random, services);
  services.set_world_window(options.view.x1, options.view.y1, options.view.x2, options.view.y2);
  ProgramState s;
  start_orbit(s, chosen_figure(options, random, arith), arith);
  check_faults(arith, services, place::start_figure);
  for (std::uint64_t point = 0; point < options.points; ++point) draw_point(s, arith, services);
  progress.finish();
}

// The colour numbers of a frame of the picture's own pixels, in the palette's colours.
void colour_by_palette(std::span<const std::uint8_t> attributes, const Palette& palette,
                       IndexedPicture& picture) {
  std::transform(attributes.begin(), attributes.end(), picture.colours.begin(),
                 [&palette](std::uint8_t attribute) { return palette.colour(attribute); });
}

template <ArithBackend Arith>
void render_program_frame(const RenderOptions& options, Arith& arith, PictureMemory& memory) {
  RenderProgress progress("points", options.points);
  RenderServices<Arith> services(arith, clock_reading(options.time, arith), progress);
  draw(options, arith, services, progress);
  scale_picture(services.frame(), services.palette(), memory);
}

template <class Pixels, ArithBackend Arith>
void render_native_frame(const RenderOptions& options, Arith& arith, IndexedPicture& picture) {
  RenderProgress progress("points", options.points);
  ViewRenderServices<Arith, Pixels> services(arith, clock_reading(options.time, arith), progress,
                                             options.widened_view, {picture.width, picture.height});
  draw(options, arith, services, progress);
  const auto& pixels = services.view_frame().pixels();
  if constexpr (std::is_same_v<Pixels, VisitPixels>) {
    density_levels_of(pixels, picture.colours);
  } else {
    colour_by_palette(pixels, services.palette(), picture);
  }
}

constexpr const char* render_after_options = R"(
The points are counted from zero for the figure rendered, as for the program's first
figure. With standard error on a terminal, a long render shows how far it has come.

Environment:
  NO87  make soft the default backend

Exit status:
  0  the picture was written
  1  the picture could not be written, or a run-time error; nothing is left behind
  2  a command line that was not understood)";

// An option of one of two words, each naming a value.
template <class Choice>
void add_choice(CLI::App& app, const std::string& name, Choice& value,
                std::array<std::string, 2> words, std::array<Choice, 2> values,
                const std::string& description) {
  const auto choice = [words, values](const std::string& text) -> std::optional<Choice> {
    if (text == words[0]) return values[0];
    if (text == words[1]) return values[1];
    return std::nullopt;
  };
  add_parsed_option(app, name, value, choice, fmt::format("{} or {}", words[0], words[1]),
                    description)
      ->type_name(words[0] + '|' + words[1]);
}

// Exits after answering --help or --version, or after refusing what it does not
// understand (status 2).
RenderOptions parse_options(int argc, char** argv) {
  RenderOptions options;
  CLI::App app{"Saves the picture talvo shows after N points of a figure, as a PNG.", program};
  follow_conventions(app, "talvo-render [OPTION]... --output FILE.png", "talvo-render (talvo)",
                     render_after_options);
  std::optional<TimeOfDay> time;
  add_arith_option(app, options.arith);
  CLI::Option* time_option =
      add_time_option(app, time, "time of day at start-up, HH:MM:SS.hh (default: now)");
  CLI::Option* figure =
      app.add_option("--figure", options.figure, "which figure, 1 for the first (default 1)")
          ->type_name("F")
          ->check(at_least(1));
  add_figure_options(app, options.parameters, {time_option, figure});
  add_view_option(app, options.view);
  add_choice(app, "--frame", options.frame, {"program", "native"},
             {FrameKind::program_frame, FrameKind::native_frame},
             "program: the program's 640x200 frame scaled up (the default); native: the "
             "picture's own pixels, square, the view widened to its aspect about its centre");
  add_choice(app, "--colouring", options.colouring, {"palette", "density"},
             {Colouring::palette, Colouring::density},
             "palette: the program's sixteen cycling colours (the default); density: "
             "a colour map over the logarithm of each pixel's visits, with --frame native");
  app.add_option("--points", options.points,
                 "points of that figure, counted from zero for it (default 10000000)")
      ->type_name("N")
      ->check(at_least(0));
  add_parsed_option(app, "--size", options.size, parse_picture_size,
                    fmt::format("WIDTHxHEIGHT, each from 1 to {}", largest_side),
                    "picture size in pixels, the 4:3 picture centred (default 1280x960)")
      ->type_name("WxH");
  app.add_option("--output", options.output, "the PNG file to write")
      ->type_name("FILE.png")
      ->required();
  parse_or_exit(app, argc, argv);
  if (options.colouring == Colouring::density && options.frame != FrameKind::native_frame) {
    std::exit(refuse(program, "--colouring density counts visits on --frame native only"));
  }
  options.widened_view = widened_to_aspect(options.view, options.size.width, options.size.height);
  if (options.frame == FrameKind::native_frame && !is_finite(options.widened_view)) {
    std::exit(refuse(program,
                     "--view widened to the picture's aspect reaches beyond the "
                     "largest number"));
  }
  options.time = time.value_or(time_of_day_now());
  return options;
}

int fail(const std::string& what, const std::string& reason) {
  write_text(stderr, fmt::format("{}: {}: {}\n", program, what, reason));
  return failed_status;
}

std::string render_on_program_frame(const RenderOptions& options, std::FILE* file) {
  PictureMemory memory(options.size.width, options.size.height);
  with_arith(options.arith, [&](auto& arith) { render_program_frame(options, arith, memory); });
  return write_indexed_png(memory.picture, file);
}

std::string render_on_native_frame(const RenderOptions& options, std::FILE* file) {
  IndexedPicture picture{options.size.width, options.size.height, {}};
  picture.colours.resize(static_cast<std::size_t>(picture.width) *
                         static_cast<std::size_t>(picture.height));
  if (options.colouring == Colouring::density) {
    with_arith(options.arith,
               [&](auto& arith) { render_native_frame<VisitPixels>(options, arith, picture); });
    return write_indexed_png(picture, density_palette(), file);
  }
  with_arith(options.arith,
             [&](auto& arith) { render_native_frame<AttributePixels>(options, arith, picture); });
  return write_indexed_png(picture, file);
}

// The output is readied and the memory taken before the first point, so that what
// would fail at the end fails at once.
int render_and_save(const RenderOptions& options) {
  SafeOutput output(options.output);
  if (!output.notice().empty()) fail(options.output, output.notice());
  const std::string failure = options.frame == FrameKind::program_frame
                                  ? render_on_program_frame(options, output.stream())
                                  : render_on_native_frame(options, output.stream());
  if (!failure.empty()) return fail(options.output, failure);
  output.commit();
  return 0;
}

}  // namespace
}  // namespace talvo

int main(int argc, char** argv) {
  using namespace talvo;
  const RenderOptions options = parse_options(argc, argv);
  int status = failed_status;
  try {
    status = render_and_save(options);
  } catch (const OutputFailure& failure) {
    status = fail(options.output, failure.what());
  } catch (const std::bad_alloc&) {
    status = fail(fmt::format("{}x{}", options.size.width, options.size.height),
                  "not enough memory for a picture of this size");
  } catch (const RunTimeFailure& failure) {
    write_text(stderr,
               fmt::format("{}: run-time error {} ({})\n", program, static_cast<int>(failure.error),
                           error_message(static_cast<std::int16_t>(failure.error))));
  }
  // A failed render has said why; standard output matters only after a success.
  return status == 0 ? finish_standard_output(program, 0) : status;
}
