// The page in headless chromium, served from the web build's files on 127.0.0.1:
// what it draws, how a key or a tap ends it and starts it again, its address, and
// the app around it. page_session.mjs and page_app_session.mjs drive the browser.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "display/colours.hpp"
#include "display/layout.hpp"
#include "e2e/expected_figure.hpp"
#include "e2e/picture.hpp"
#include "support/figure_model.hpp"
#include "support/palette_rgb.hpp"
#include "support/process.hpp"
#include "system/version.hpp"

namespace e2e {
namespace {

using talvo::testing::run_command;
using talvo::testing::succeeded;
using talvo::testing::TemporaryDirectory;

struct PageSession {
  std::map<std::string, std::string> report;  // the session's "name value" lines
  Picture drawing;
};

Picture picture_of(const std::filesystem::path& png) {
  const auto ppm =
      run_command({"convert", png.string(), "-depth", "8", "ppm:-"}, {"PATH=/usr/bin:/bin"}, 30s);
  return Picture::from_ppm(ppm.output);
}

// Runs a session script with `arguments` after it, writing into `out`; its
// "name value" lines.
std::map<std::string, std::string> run_session(const char* script,
                                               std::vector<std::string> arguments,
                                               const TemporaryDirectory& out) {
  arguments.insert(arguments.begin(), {TALVO_NODE, script});
  const auto session =
      run_command(arguments, {"PATH=/usr/bin:/bin", "HOME=" + out.path().string()}, 100s);
  EXPECT_TRUE(succeeded(session)) << session.output;
  std::map<std::string, std::string> report;
  std::istringstream lines(session.output);
  for (std::string name, value; lines >> name && std::getline(lines >> std::ws, value);) {
    report[name] = value;
  }
  return report;
}

PageSession open_page(const std::string& query, int width, int height) {
  const TemporaryDirectory out;
  PageSession page;
  page.report = run_session(
      TALVO_PAGE_SESSION,
      {TALVO_WEB_SITE, query, fmt::format("{}x{}", width, height), "4000", out.path().string()},
      out);
  page.drawing = picture_of(out.path() / "drawing.png");
  return page;
}

// The page is the web build's: a release build alone skips these tests, unless it is
// told that the page must be there (make test builds it first).
class Page : public testing::Test {
 protected:
  void SetUp() override {
    if (std::filesystem::exists(std::filesystem::path(TALVO_WEB_SITE) / "talvo.wasm")) return;
    const std::string missing = "no page in '" TALVO_WEB_SITE "': build the web preset first";
    if (std::getenv("TALVO_PAGE_REQUIRED") != nullptr) FAIL() << missing;
    GTEST_SKIP() << missing;
  }
};

Rect picture_rect(int width, int height) {
  const talvo::ScreenRect r = talvo::picture_rect(width, height);
  return {r.x, r.y, r.width, r.height};
}

// "At once" is a second here: a loaded machine may hold the browser up that long, and
// a page that missed the key would draw on for minutes.
constexpr double key_to_end_bound_ms = 1000;

// Every lit cell lies on the first figure of that reading, at 4:3 in the window,
// in RGBI colours only; then a key ends the drawing at once, and it stays still,
// a clean end that leaves no error in the console.
TEST_F(Page, DrawsTheReadingsFirstFigureAndEndsOnAKey) {
  const FramePixels figure = visited_pixels({12, 34, 56, 78}, 1, points_to_settle);
  for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{1280, 720}}) {
    SCOPED_TRACE(fmt::format("{}x{}", width, height));
    const PageSession page = open_page("time=12:34:56.78", width, height);
    const Rect shown = picture_rect(width, height);
    EXPECT_EQ(how_unlike(lit_frame_pixels(page.drawing, shown), figure), "");
    EXPECT_EQ(count_non_rgbi(page.drawing), 0U);
    EXPECT_EQ(count_lit_outside(page.drawing, shown), 0U);

    EXPECT_EQ(page.report.at("ended_before_key"), "false");
    EXPECT_LT(std::stod(page.report.at("key_to_end_ms")), key_to_end_bound_ms);
    EXPECT_EQ(page.report.at("notice"),
              "talvo has ended. A tap, a click or a key starts it again; a double tap, or the F "
              "key, starts it full screen.");
    EXPECT_EQ(page.report.at("still_after_end"), "true");
    EXPECT_EQ(page.report.at("console_errors"), "[]");
  }
}

// The time of day after ?time= in an address the page wrote.
TimeOfDay time_in(const std::string& address) {
  const std::size_t at = address.find("time=");
  const auto time = talvo::parse_time_of_day(at == std::string::npos ? "" : address.substr(at + 5));
  if (!time) throw std::runtime_error("no time of day in the address " + address);
  return *time;
}

// The lit pixels of `shot` inside `shown` that overlap no visited frame pixel. Where
// the picture is narrower than the frame, a pixel of the screen shows one of the two
// or three frame pixels it overlaps, whichever the browser samples.
std::size_t count_lit_unvisited(const Picture& shot, Rect shown, const FramePixels& visited) {
  const auto overlapped = [](int at, int size, int frame_size) {
    return std::pair{at * frame_size / size, ((at + 1) * frame_size - 1) / size};
  };
  std::size_t stray = 0;
  for (int y = 0; y < shown.height; ++y) {
    const auto [row_first, row_last] = overlapped(y, shown.height, talvo::frame_height);
    for (int x = 0; x < shown.width; ++x) {
      if (shot.at(shown.x + x, shown.y + y) == black) continue;
      const auto [column_first, column_last] = overlapped(x, shown.width, talvo::frame_width);
      bool seen = false;
      for (int row = row_first; row <= row_last; ++row) {
        for (int column = column_first; column <= column_last; ++column) {
          seen = seen || visited[frame_index(column, row)];
        }
      }
      stray += seen ? 0 : 1;
    }
  }
  return stray;
}

// Empty when the screenshot shows a grown `figure` (the first unless said) of that
// start-up at 4:3.
std::string how_unlike_figure(const std::filesystem::path& png, TimeOfDay start, int width,
                              int height, int figure = 1) {
  const Picture shot = picture_of(png);
  const Rect shown = picture_rect(width, height);
  const FramePixels visited = visited_pixels(start, figure, points_to_settle);
  const FramePixels lit = lit_frame_pixels(shot, shown);
  if (shown.width >= talvo::frame_width) return how_unlike(lit, visited);
  const std::size_t stray = count_lit_unvisited(shot, shown, visited);
  if (stray == 0 && (lit & visited).count() >= visited.count() / 2) return "";
  return fmt::format("{} of the figure's {} pixels lit, {} lit on the screen that it never visits",
                     (lit & visited).count(), visited.count(), stray);
}

struct Screen {
  const char* name;
  int width, height;
  const char* pointer;
  bool offline;
};

void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }

class PageApp : public Page, public testing::WithParamInterface<Screen> {};

// The page's address once it keeps the reading: the test's pace, then the time of
// day as HH:MM:SS.hh. (No <regex>: GCC 12 warns inside it under the sanitizers.)
bool is_kept_address(const std::string& address) {
  const std::string prefix = "?pace=1000000000&time=";
  const std::string shape = "00:00:00.00";
  if (!address.starts_with(prefix) || address.size() != prefix.size() + shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const char c = address[prefix.size() + i];
    if (shape[i] == '0' ? c < '0' || c > '9' : c != shape[i]) return false;
  }
  return true;
}

// On a phone with a finger and on a desktop with a mouse: a tap ends, a second starts
// a new start-up, kept in the address with the other parameters, a key ends it, a
// double tap goes full screen until the end; the address brings the figure back. On
// the desktop also the app: its manifest and icons, the worker's cache, a second
// visit with the server stopped, and the page in one file and the site's page opened
// from the file system.
TEST_P(PageApp, WorksAsAnApp) {
  const Screen& screen = GetParam();
  const std::string single_file =
      (std::filesystem::path(TALVO_WEB_SITE).parent_path() / "talvo.html").string();
  const TemporaryDirectory out;
  const auto report =
      run_session(TALVO_PAGE_APP_SESSION,
                  {TALVO_WEB_SITE, single_file, fmt::format("{}x{}", screen.width, screen.height),
                   screen.pointer, out.path().string(), screen.offline ? "offline" : ""},
                  out);
  const auto at = [&](const char* name) {
    return report.count(name) ? report.at(name) : "(not reported)";
  };
  const std::string first = at("drawing_address");
  ASSERT_TRUE(is_kept_address(first)) << first;
  const TimeOfDay start = time_in(first);
  EXPECT_EQ(how_unlike_figure(out.path() / "drawing.png", start, screen.width, screen.height), "");
  for (const char* name :
       {"drawing_drawing", "tap_ended", "kept_link", "explore_link", "tap_restarted", "key_ended",
        "double_tap_full_screen", "end_leaves_full_screen", "replayed_drawing"}) {
    EXPECT_EQ(at(name), "true") << name;
  }
  EXPECT_TRUE(at("kept").starts_with("Figure 1 of the start-up at " +
                                     first.substr(first.size() - 11) +
                                     ", kept at http://127.0.0.1:"));
  EXPECT_TRUE(at("kept").ends_with("/index.html" + first)) << at("kept");
  const std::string restarted = at("restarted_address");
  EXPECT_TRUE(is_kept_address(restarted)) << restarted;
  EXPECT_NE(restarted, first);
  EXPECT_EQ(at("replayed_address"), first);
  EXPECT_EQ(how_unlike_figure(out.path() / "replayed.png", start, screen.width, screen.height), "");
  if (!screen.offline) return;
  EXPECT_EQ(at("manifest_errors"), "0");
  EXPECT_EQ(at("manifest_display"), "fullscreen");
  // For a home screen, light or dark, and a launcher's mask of any shape.
  EXPECT_EQ(at("icons"), "192x192 any opaque, 512x512 any opaque, 512x512 maskable opaque");
  // The worker keeps the app's own files by their names, in its version's cache,
  // and drops an older release's; the site's other files are the network's alone.
  EXPECT_EQ(at("worker_ready"), "true");
  EXPECT_EQ(at("caches"), "another app|talvo " TALVO_VERSION " ORIGIN/");
  EXPECT_EQ(at("kept_files"),
            "/ /explore.html /icons/64x64/apps/talvo.png /icons/app/talvo-192.png "
            "/icons/app/talvo-512.png /icons/app/talvo-maskable.png /index.html "
            "/talvo-explorer.js /talvo-explorer.wasm /talvo.js /talvo.wasm /talvo.webmanifest");
  EXPECT_EQ(at("secret_online"), "for 1 only");
  EXPECT_EQ(at("secret_offline"), "no answer");
  EXPECT_EQ(at("explorer_offline"), "true");
  EXPECT_EQ(at("offline_drawing"), "true");
  EXPECT_EQ(at("offline_address"), first);
  EXPECT_EQ(how_unlike_figure(out.path() / "offline.png", start, screen.width, screen.height), "");
  EXPECT_EQ(at("single_drawing"), "true");
  EXPECT_EQ(at("single_address"), "?time=12:34:56.78");
  EXPECT_EQ(
      how_unlike_figure(out.path() / "single.png", {12, 34, 56, 78}, screen.width, screen.height),
      "");
  // The site's page from its folder draws as well; without what it loads there, it
  // says what to open.
  EXPECT_EQ(at("folder_drawing"), "true");
  EXPECT_EQ(at("folder_address"), "?time=12:34:56.78");
  EXPECT_EQ(
      how_unlike_figure(out.path() / "folder.png", {12, 34, 56, 78}, screen.width, screen.height),
      "");
  EXPECT_EQ(at("bare_ended"), "true");
  EXPECT_EQ(at("bare_notice"),
            "talvo cannot start from this folder without its talvo-from-file.js: open talvo.html, "
            "the page in one file, or serve the folder from a web server.");
}

INSTANTIATE_TEST_SUITE_P(Screens, PageApp,
                         testing::Values(Screen{"Phone", 390, 844, "touch", false},
                                         Screen{"Desktop", 1280, 800, "mouse", true}),
                         [](const testing::TestParamInfo<Screen>& screen) {
                           return screen.param.name;
                         });

// Counted in points the page has shown over the page's own time: at most the pace,
// and not far below it on a loaded machine.
TEST_F(Page, DrawsAtMostThePacesPointsASecond) {
  const PageSession page = open_page("time=12:34:56.78&pace=2000", 1024, 768);
  const double rate = std::stod(page.report.at("points_per_s"));
  EXPECT_LE(rate, 2000 * 1.05);
  EXPECT_GE(rate, 1000);
  EXPECT_LT(std::stod(page.report.at("key_to_end_ms")), key_to_end_bound_ms);
}

// The address is taken as a command line: the first unknown or repeated name or bad
// value is said on the page in one wrapped line, as the address writes it, and
// nothing is drawn; what the address holds is never run as markup.
TEST_F(Page, RefusesABadAddressOnThePage) {
  const std::string long_value(20'000, '7');
  const std::string bad_time =
      "?time= takes a time of day HH:MM:SS.hh, for example 12:34:56.78, not ";
  const std::pair<std::string, std::string> cases[] = {
      {"time=25:00:00.00", bad_time + "25:00:00.00"},
      {"time=12:34:56.78%00junk", bad_time + "12:34:56.78%00junk"},
      {"tim=12:34:56.78",
       "the address has ?tim=, which talvo does not know; it takes ?time=, ?pace= and ?screen="},
      {"time=12:34:56.78&time=01:02:03.04", "?time= is given more than once in the address"},
      {"time=" + long_value, bad_time + long_value},
      {"pace=<img src=x onerror=injected=1>",
       "?pace= takes a whole number of points a second, at least 1, not "
       "%3Cimg%20src=x%20onerror=injected=1%3E"},
  };
  for (const auto& [query, refusal] : cases) {
    SCOPED_TRACE(query.substr(0, 40));
    const PageSession page = open_page(query, 390, 844);
    EXPECT_EQ(page.report.at("ended_before_key"), "true");
    EXPECT_EQ(page.report.at("notice"), "talvo cannot start: " + refusal);
    EXPECT_EQ(page.report.at("notice_fits"), "true");
    EXPECT_EQ(page.report.at("markup_run"), "false");
    EXPECT_EQ(page.report.at("presented"), "false");
    EXPECT_EQ(page.report.at("console_errors"), "[]");
  }
}

// A part of page_life_session.mjs on the page at `query`, in a window of 1024 x 768;
// its "name value" lines.
std::map<std::string, std::string> run_life_session(const char* part, const char* query,
                                                    const TemporaryDirectory& out) {
  return run_session(TALVO_PAGE_LIFE_SESSION,
                     {TALVO_WEB_SITE, "1024x768", out.path().string(), part, query}, out);
}

// With another tab in front, the page rests, paced or not, and its figures' clock
// runs on: two hours passing while it is hidden (its time zone moved on) begin the
// second figure and the third, and shown again it draws on in the third.
TEST_F(Page, RestsWhileHiddenAndShowsTheFigureDueOnReturn) {
  for (const char* query : {"time=12:34:56.78", "time=12:34:56.78&pace=1000000"}) {
    SCOPED_TRACE(query);
    const TemporaryDirectory out;
    const auto report = run_life_session("rest", query, out);
    EXPECT_EQ(report.at("hidden"), "true");
    EXPECT_LT(std::stod(report.at("hidden_core_share")), 0.02);
    EXPECT_EQ(report.at("figure_2_begun_hidden"), "true");
    EXPECT_EQ(report.at("figure_3_begun_hidden"), "true");
    EXPECT_EQ(report.at("shown_again"), "true");
    EXPECT_EQ(report.at("drawing_again"), "true");
    EXPECT_EQ(report.at("figure_shown_again"), "3");
    EXPECT_EQ(how_unlike_figure(out.path() / "shown_again.png", {12, 34, 56, 78}, 1024, 768, 3),
              "");
    EXPECT_TRUE(report.at("kept").starts_with("Figure 3 of the start-up at 12:34:56.78"));
  }
}

// The screen's wake lock is never asked for unless the address says ?screen=on; then
// it is held while the page is shown, let go while hidden and at the end.
TEST_F(Page, KeepsTheScreenOnOnlyWhenAskedAndShown) {
  const TemporaryDirectory out;
  const auto report = run_life_session("wake-lock", "time=12:34:56.78", out);
  EXPECT_EQ(report.at("locks_unasked"), "0");
  for (const char* held : {"lock_shown", "lock_hidden", "lock_shown_again", "lock_ended"}) {
    EXPECT_EQ(report.at(held), "true") << held;
  }
  EXPECT_EQ(report.at("locks_asked"), "2");
}

// What explore_session.mjs reported of one look at the explorer's canvas.
struct ExplorerLook {
  std::string address;
  std::array<float, 4> view{};  // as shown, widened to the canvas
  int width = 0, height = 0;
  std::uint64_t points = 0;
  std::map<std::size_t, std::uint32_t> lit;  // pixel index: 0xRRGGBB
};

ExplorerLook explorer_look(const std::map<std::string, std::string>& report,
                           const std::string& name) {
  ExplorerLook look;
  look.address = report.at(name + "_address");
  std::istringstream view(report.at(name + "_view"));
  for (float& corner : look.view) {
    std::string text;
    std::getline(view, text, ',');
    corner = std::strtof(text.c_str(), nullptr);
  }
  std::sscanf(report.at(name + "_size").c_str(), "%dx%d", &look.width, &look.height);
  look.points = std::stoull(report.at(name + "_points"));
  std::istringstream lit(report.at(name + "_lit"));
  for (std::string pixel; lit >> pixel;) {
    const std::size_t colon = pixel.find(':');
    look.lit[std::stoul(pixel.substr(0, colon))] =
        static_cast<std::uint32_t>(std::stoul(pixel.substr(colon + 1), nullptr, 16));
  }
  return look;
}

// Pixels that differ from the model's frame of that figure through the view shown,
// after as many points: lit where it has none, dark where it has one, or in another
// colour than its last point's.
std::size_t differences_from_model(const ExplorerLook& look, float a, float b, float x0, float y0) {
  namespace model = talvo::testing::model;
  model::Frame frame(look.width, look.height);
  const auto [x1, y1, x2, y2] = look.view;
  frame.draw(model::Orbit(a, b, x0, y0), std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
             std::max(y1, y2), look.points);
  std::size_t differences = 0;
  for (std::size_t i = 0; i < frame.last_point.size(); ++i) {
    const std::uint64_t n = frame.last_point[i];
    const auto shown = look.lit.find(i);
    if (n == 0 || shown == look.lit.end()) {
      differences += (n == 0) != (shown == look.lit.end()) ? 1 : 0;
      continue;
    }
    differences += shown->second != talvo::testing::last_point_rgb(n) ? 1 : 0;
  }
  return differences;
}

struct ExplorerScreen {
  const char* name;
  int width, height;
  bool touch;
};

class Explorer : public Page, public testing::WithParamInterface<ExplorerScreen> {};

// At an address with a, b and a view: the canvas is the model's frame through the view
// widened to it; a drag moves the view with the pointer and a zoom narrows it about
// the pointer, each kept in the address and drawn afresh, still the model's frame; and
// a figure of the program comes by its reading's time and number.
TEST_P(Explorer, DrawsTheModelsFrameAndFollowsADragAndAZoom) {
  const ExplorerScreen& screen = GetParam();
  const TemporaryDirectory out;
  const auto report = run_session(
      TALVO_EXPLORE_SESSION,
      {TALVO_WEB_SITE, "a=0.81&b=0.9998&start=0,12.1&view=-30,-15,30,15",
       fmt::format("{}x{}", screen.width, screen.height), screen.touch ? "touch" : "mouse"},
      out);
  const ExplorerLook first = explorer_look(report, "first");
  const ExplorerLook dragged = explorer_look(report, "dragged");
  const ExplorerLook zoomed = explorer_look(report, "zoomed");
  EXPECT_EQ(first.address, "a=0.81&b=0.9998&start=0,12.1&view=-30,-15,30,15");
  for (const ExplorerLook* look : {&first, &dragged, &zoomed}) {
    EXPECT_EQ(differences_from_model(*look, 0.81F, 0.9998F, 0, 12.1F), 0U) << look->address;
    EXPECT_GT(look->lit.size(), 500U) << look->address;
  }
  // Dragged right and down, the plane moved with it: its view went left and up.
  EXPECT_LT(dragged.view[0], first.view[0]);
  EXPECT_GT(dragged.view[1], first.view[1]);
  EXPECT_NE(dragged.address, first.address);
  EXPECT_NE(dragged.lit, first.lit);
  // Zoomed in: a narrower view, kept in the address.
  EXPECT_LT(zoomed.view[2] - zoomed.view[0], dragged.view[2] - dragged.view[0]);
  EXPECT_NE(zoomed.address, dragged.address);
  EXPECT_NE(zoomed.lit, dragged.lit);
  // The second figure of the start-up at 12:34:56.78, through the program's view.
  const ExplorerLook program = explorer_look(report, "program");
  EXPECT_EQ(program.address, "a=0.82277477&b=0.9998&start=0,12.1&view=-30,-15,30,15");
  EXPECT_EQ(differences_from_model(program, 0.82277477F, 0.9998F, 0, 12.1F), 0U);
  EXPECT_EQ(report.at("console_errors"), "[]");
}

INSTANTIATE_TEST_SUITE_P(Screens, Explorer,
                         testing::Values(ExplorerScreen{"desktop", 1024, 768, false},
                                         ExplorerScreen{"phone", 390, 844, true}),
                         [](const auto& screen) { return std::string(screen.param.name); });

// A bad value in the address is said once on the page, and nothing is drawn.
TEST_F(Page, TheExplorerRefusesABadAddressAndDrawsNothing) {
  const std::pair<std::string, std::string> cases[] = {
      {"a=0.8.1", "a = 0.8.1 is not what the explorer takes"},
      {"a=0.8&view=1,2,1,4", "view = 1,2,1,4 is not what the explorer takes"},
      {"a=0.8&zoom=2", "The address names zoom, which the explorer does not take."},
      {"a=0.8&a=0.9", "The address gives a more than once."},
      {"a=0.8&view=-1,-3e38,1,3e38", "view = -1,-3e38,1,3e38, widened to the canvas's shape"},
  };
  for (const auto& [query, message] : cases) {
    SCOPED_TRACE(query);
    const TemporaryDirectory out;
    const auto report =
        run_session(TALVO_EXPLORE_SESSION, {TALVO_WEB_SITE, query, "800x600", "mouse"}, out);
    EXPECT_TRUE(report.at("first_message").starts_with(message)) << report.at("first_message");
    EXPECT_EQ(report.at("first_canvas"), "blank");
    EXPECT_EQ(report.at("console_errors"), "[]");
  }
}

}  // namespace
}  // namespace e2e
