#include "system/figure_text/figure_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace talvo {
namespace {

std::size_t digits_at(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0) ++end;
  return end - at;
}

// [+-] digits [. digits] [e [+-] digits], with a digit before or after the point.
bool is_plain_decimal(std::string_view text) {
  std::size_t at = 0;
  const auto skip_sign = [&] {
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  };
  skip_sign();
  std::size_t mantissa_digits = digits_at(text, at);
  at += mantissa_digits;
  if (at < text.size() && text[at] == '.') {
    const std::size_t fraction_digits = digits_at(text, ++at);
    at += fraction_digits;
    mantissa_digits += fraction_digits;
  }
  if (mantissa_digits == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    skip_sign();
    const std::size_t exponent_digits = digits_at(text, at);
    if (exponent_digits == 0) return false;
    at += exponent_digits;
  }
  return at == text.size();
}

// N numbers parted by commas.
template <std::size_t N>
std::optional<std::array<Real, N>> parse_reals(std::string_view text) {
  std::array<Real, N> values{};
  for (std::size_t i = 0; i < N; ++i) {
    const std::size_t end = i + 1 < N ? text.find(',') : text.size();
    if (end == std::string_view::npos) return std::nullopt;
    const std::optional<Real> value = parse_real(text.substr(0, end));
    if (!value) return std::nullopt;
    values[i] = *value;
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return values;
}

}  // namespace

// The C library's strtof rounds correctly to the nearest float on every target here
// (the standard library's from_chars for float is missing from the web's), and the
// programs never leave the "C" locale, whose decimal point is '.'.
std::optional<Real> parse_real(std::string_view text) {
  if (!is_plain_decimal(text)) return std::nullopt;
  const std::string copy(text);
  const Real value = std::strtof(copy.c_str(), nullptr);
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// fmt writes a float as its shortest round-trip decimal.
std::string real_text(Real r) { return fmt::format("{}", r); }

std::optional<std::array<Real, 2>> parse_point(std::string_view text) {
  return parse_reals<2>(text);
}

std::string point_text(Real x, Real y) { return real_text(x) + ',' + real_text(y); }

std::optional<View> parse_view(std::string_view text) {
  const auto corners = parse_reals<4>(text);
  if (!corners) return std::nullopt;
  const auto [x1, y1, x2, y2] = *corners;
  if (x1 == x2 || y1 == y2) return std::nullopt;
  return View{x1, y1, x2, y2};
}

std::string view_text(const View& view) {
  return point_text(view.x1, view.y1) + ',' + point_text(view.x2, view.y2);
}

std::string figure_options(const Figure& figure) {
  // A value that starts with '-' is joined to its option, so that it is not read as one.
  const auto option = [](std::string_view name, const std::string& value) {
    return fmt::format("--{}{}{}", name, value.front() == '-' ? '=' : ' ', value);
  };
  return option("a", real_text(figure.a)) + ' ' + option("b", real_text(figure.b)) + ' ' +
         option("start", point_text(figure.x0, figure.y0));
}

}  // namespace talvo
