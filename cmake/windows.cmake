# The Windows build: header-only fmt and CLI11 from the host, and programs that CTest
# runs under Wine.

include(${CMAKE_CURRENT_LIST_DIR}/header_only_libraries.cmake)
# What is shipped carries no symbols.
add_link_options($<$<CONFIG:Release>:-s>)
# The Win32 API's wide-character names, and no min and max macros over std's.
add_compile_definitions(UNICODE _UNICODE NOMINMAX)

# Every program CTest runs goes through Wine, in a prefix under the build.
set(TALVO_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine_run.sh ${TALVO_WINEPREFIX})
include(${CMAKE_CURRENT_LIST_DIR}/windows_resources.cmake)

# Windows with the Win32 API as the platform; its own tests run under Wine.
macro(talvo_platform_parts)
  enable_language(RC)
  add_subdirectory(src/display)
  add_subdirectory(src/system)
  add_subdirectory(tools)
  add_subdirectory(windows)
  add_test_directories(tests/support tests/portable tests/windows)
endmacro()
