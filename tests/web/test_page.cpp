// The page in headless chromium, served from the web build's files on 127.0.0.1:
// what it draws, and how a key ends it. page_session.mjs drives the browser.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "display/layout.hpp"
#include "e2e/expected_figure.hpp"
#include "e2e/picture.hpp"
#include "support/process.hpp"

namespace e2e {
namespace {

using talvo::testing::run_command;
using talvo::testing::TemporaryDirectory;

struct PageSession {
  std::map<std::string, std::string> report;  // the session's "name value" lines
  Picture drawing;
};

PageSession open_page(const std::string& query, int width, int height) {
  const TemporaryDirectory out;
  const auto session =
      run_command({TALVO_NODE, TALVO_PAGE_SESSION, TALVO_WEB_SITE, query,
                   fmt::format("{}x{}", width, height), "4000", out.path().string()},
                  {"PATH=/usr/bin:/bin", "HOME=" + out.path().string()}, 90s);
  EXPECT_TRUE(WIFEXITED(session.status) && WEXITSTATUS(session.status) == 0) << session.output;
  PageSession page;
  std::istringstream lines(session.output);
  for (std::string name, value; lines >> name && std::getline(lines >> std::ws, value);) {
    page.report[name] = value;
  }
  const auto ppm =
      run_command({"convert", (out.path() / "drawing.png").string(), "-depth", "8", "ppm:-"},
                  {"PATH=/usr/bin:/bin"}, 30s);
  page.drawing = Picture::from_ppm(ppm.output);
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

// Every lit cell lies on the first figure of that reading, at 4:3 in the window,
// in RGBI colours only; then a key ends the drawing within 50 ms, and it stays still.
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
    EXPECT_LT(std::stod(page.report.at("key_to_end_ms")), 50.0);
    EXPECT_EQ(page.report.at("notice"), "talvo has ended. Reload the page to start it again.");
    EXPECT_EQ(page.report.at("still_after_end"), "true");
  }
}

// Counted in points the page has shown over the page's own time: at most the pace,
// and not far below it on a loaded machine.
TEST_F(Page, DrawsAtMostThePacesPointsASecond) {
  const PageSession page = open_page("time=12:34:56.78&pace=2000", 1024, 768);
  const double rate = std::stod(page.report.at("points_per_s"));
  EXPECT_LE(rate, 2000 * 1.05);
  EXPECT_GE(rate, 1000);
  EXPECT_LT(std::stod(page.report.at("key_to_end_ms")), 50.0);
}

// A bad option is said on the page, in one line, and nothing is drawn.
TEST_F(Page, RefusesABadOptionOnThePage) {
  const PageSession page = open_page("time=25:00:00.00", 1024, 768);
  EXPECT_EQ(page.report.at("ended_before_key"), "true");
  EXPECT_EQ(page.report.at("notice"),
            "talvo cannot start: ?time= takes a time of day HH:MM:SS.hh, for example "
            "12:34:56.78, not 25:00:00.00");
  EXPECT_EQ(page.report.at("still_after_end"), "true");
}

}  // namespace
}  // namespace e2e
