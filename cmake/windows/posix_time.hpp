#pragma once
// MinGW's C library has the POSIX time calls the clock uses, but declares
// localtime_r only when asked, and its C++ library leaves out std::timespec.
#ifndef _POSIX_THREAD_SAFE_FUNCTIONS
#define _POSIX_THREAD_SAFE_FUNCTIONS 200112L
#endif
#include <time.h>

namespace std {
using ::timespec;
}
