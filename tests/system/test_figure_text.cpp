// A figure's values as the tools and the page read and write them. How single numbers
// round is checked on every build by the portable self-check.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "figure/figure.hpp"
#include "system/figure_text/figure_text.hpp"

namespace talvo {
namespace {

struct ViewCase {
  std::string text;
  std::optional<View> view;
};

// The two corners may come in either order, as the second case shows, but must differ in both x
// and y: 1,2,1,4 repeats its x and 1,2,3,2 its y. A space or a trailing comma is refused too.
TEST(FigureText, ReadsAViewOfFourNumbersWhoseCornersDiffer) {
  for (const ViewCase& c : std::vector<ViewCase>{
           {"-30,-15,30,15", View{-30, -15, 30, 15}},
           {"1.5,2,-1.5,-2", View{1.5F, 2, -1.5F, -2}},
           {"1,2,3", std::nullopt},
           {"1,2,3,4,5", std::nullopt},
           {"1,2,3,", std::nullopt},
           {"1,2,1,4", std::nullopt},
           {"1,2,3,2", std::nullopt},
           {"1, 2,3,4", std::nullopt},
       }) {
    EXPECT_EQ(parse_view(c.text), c.view) << c.text;
  }
}

TEST(FigureText, WritesAFigureAsTheOptionsThatGiveItBack) {
  for (const Figure& figure : std::vector<Figure>{
           Figure{.a = 0.8123F},
           Figure{.a = -0.5F, .b = 1, .x0 = -1e-20F, .y0 = 3.25F},
       }) {
    const std::string options = figure_options(figure);
    const auto value_of = [&options](const std::string& name) {
      // Skips the two dashes, the name and one separator, a space or '=': for a in "--a 0.81" that
      // gives 0 + 1 + 3 = 4. After the last option no space is found, and the huge count lets
      // substr stop at the end.
      const std::size_t at = options.find("--" + name) + name.size() + 3;
      return options.substr(at, options.find(' ', at) - at);
    };
    EXPECT_EQ(parse_real(value_of("a")), figure.a) << options;
    EXPECT_EQ(parse_real(value_of("b")), figure.b) << options;
    const auto start = parse_point(value_of("start"));
    ASSERT_TRUE(start) << options;
    EXPECT_EQ((*start)[0], figure.x0) << options;
    EXPECT_EQ((*start)[1], figure.y0) << options;
  }
  // A value with a leading minus is joined by '=', the others follow a space; fields left unset
  // show Figure's defaults.
  EXPECT_EQ(figure_options(Figure{.a = 0.81F}), "--a 0.81 --b 0.9998 --start 0,12.1");
  EXPECT_EQ(figure_options(Figure{.a = -1, .x0 = -2}), "--a=-1 --b 0.9998 --start=-2,12.1");
}

}  // namespace
}  // namespace talvo
