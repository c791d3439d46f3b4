#pragma once
// A figure's values as text, the same in every tool and on the page: decimal input
// rounded to the nearest Real, and each Real written as the shortest decimal that
// reads back to the same bits, so that a command line or an address written out
// gives back the same figure.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "figure/figure.hpp"
#include "figure/real.hpp"

namespace talvo {

// A plain decimal number, as 0.81, -12.1, 1e-3 or 3.: no blanks, hex, infinity or
// NaN; rounded to the nearest Real, ties to even. Nothing for what is not one, or
// for a number beyond the largest Real.
std::optional<Real> parse_real(std::string_view text);

// The shortest decimal that parse_real reads back to the same bits.
std::string real_text(Real r);

// A start point X,Y.
std::optional<std::array<Real, 2>> parse_point(std::string_view text);
std::string point_text(Real x, Real y);

// A view X1,Y1,X2,Y2 whose corners differ in both x and y.
std::optional<View> parse_view(std::string_view text);
std::string view_text(const View& view);

// The figure as the tools' options: --a A --b B --start X,Y.
std::string figure_options(const Figure& figure);

}  // namespace talvo
