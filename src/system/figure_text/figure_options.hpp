#pragma once
// The options that choose a figure by its parameters, read alike by the tools:
// --a A [--b B] [--start X,Y] in place of a reading, and --view X1,Y1,X2,Y2.

#include <CLI/CLI.hpp>
#include <array>
#include <initializer_list>
#include <optional>
#include <string>

#include "figure/figure.hpp"
#include "system/command_line_options.hpp"
#include "system/figure_text/figure_text.hpp"

namespace talvo {

struct FigureParameters {
  std::optional<Real> a;  // none: the figure is a reading's
  Real b = figure_default::b;
  std::array<Real, 2> start{0, figure_default::start_y};

  // The figure they choose, once --a was given.
  std::optional<Figure> figure() const {
    if (!a) return std::nullopt;
    return Figure{.a = *a, .b = b, .x0 = start[0], .y0 = start[1]};
  }
};

// --a, --b and --start; --b and --start need --a, which excludes `reading_options`.
inline void add_figure_options(CLI::App& app, FigureParameters& parameters,
                               std::initializer_list<CLI::Option*> reading_options) {
  constexpr const char* decimal = "a decimal number, for example 0.81";
  CLI::Option* a = add_parsed_option(app, "--a", parameters.a, parse_real, decimal,
                                     "the map's parameter a, in place of a reading's figure");
  a->type_name("A");
  for (CLI::Option* reading : reading_options) a->excludes(reading);
  add_parsed_option(app, "--b", parameters.b, parse_real, decimal,
                    "the map's coefficient b of y (default 0.9998)")
      ->type_name("B")
      ->needs(a);
  add_parsed_option(app, "--start", parameters.start, parse_point,
                    "a point X,Y, for example 0,12.1", "the start point (default 0,12.1)")
      ->type_name("X,Y")
      ->needs(a);
}

// --view: two corners of the plane, whose x and whose y differ.
inline CLI::Option* add_view_option(CLI::App& app, View& view) {
  return add_parsed_option(app, "--view", view, parse_view,
                           "corners X1,Y1,X2,Y2 whose x and y differ, for example -30,-15,30,15",
                           "the part of the plane shown (default -30,-15,30,15)")
      ->type_name("X1,Y1,X2,Y2");
}

}  // namespace talvo
