#pragma once
// The display's calls as the driver makes them, each failure raised as a run-time
// error at that call's fixed place. `Owner` derives from this and has raise_error.

#include <cstdint>

#include "display/display.hpp"
#include "figure/arith/backend.hpp"
#include "figure/real.hpp"
#include "figure/run_time_error.hpp"

namespace talvo {

template <ArithBackend Arith, class Owner>
class DisplayServices {
 public:
  explicit DisplayServices(Arith& arith) : display_(arith) {}

  void clear_screen() { display_.clear_screen(); }
  void set_palette_entry(std::int16_t attribute, std::int32_t colour) {
    check(display_.set_palette_entry(attribute, colour), place::set_palette_entry);
  }
  void set_world_window(Real x1, Real y1, Real x2, Real y2) {
    check(display_.set_world_window(x1, y1, x2, y2), place::set_world_window);
  }
  void plot_point(Real x, Real y, std::int16_t attribute) {
    check(display_.plot_point(x, y, attribute), place::plot_point);
  }

 protected:
  // The owner's set_screen_mode begins here, then provides the screen.
  void enter_screen_mode(std::int16_t mode) {
    check(display_.set_screen_mode(mode), place::set_screen_mode);
  }
  GraphicsScreen<Arith>& display() { return display_; }

 private:
  void check(DisplayResult result, ErrorPlace where) {
    if (result) [[unlikely]]
      static_cast<Owner&>(*this).raise_error(*result, where);
  }

  GraphicsScreen<Arith> display_;
};

}  // namespace talvo
