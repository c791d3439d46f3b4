# The Linux desktop: SDL2 and Xlib for the window, POSIX for the rest.

macro(talvo_platform_parts)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
  pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
  find_package(fmt REQUIRED)
  find_package(CLI11 REQUIRED)
  find_package(PNG REQUIRED)
  find_package(Threads REQUIRED)

  # Every program of the ThreadSanitizer build writes its reports where the tests look.
  if(TALVO_SANITIZE_THREADS)
    set(TALVO_THREAD_REPORTS ${PROJECT_BINARY_DIR}/thread-reports)
    add_library(talvo_thread_sanitizer_options OBJECT tests/support/thread_sanitizer_options.cpp)
    target_compile_definitions(talvo_thread_sanitizer_options PRIVATE
        TALVO_THREAD_REPORTS="${TALVO_THREAD_REPORTS}"
        TALVO_THREAD_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tests/tsan-suppressions.txt")
    link_libraries(talvo_thread_sanitizer_options)
  endif()

  add_subdirectory(src/display)
  add_subdirectory(src/system)
  add_subdirectory(tools)
  add_subdirectory(bench)
  add_subdirectory(man)
  add_subdirectory(desktop)

  add_test_directories(tests)
endmacro()
