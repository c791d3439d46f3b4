#pragma once
// The browser's time zone, as the page's C library knows it.

#include <time.h>

#include <ctime>

namespace talvo {

struct BrowserZone {
  static std::tm local(std::time_t second) {
    std::tm t{};
    localtime_r(&second, &t);
    return t;
  }
};

}  // namespace talvo
