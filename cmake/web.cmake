# The web build with Debian's emscripten.

# The point loop joins truth values with & on purpose, so that it does not branch.
add_compile_options(-Wno-bitwise-instead-of-logical)

# The sysroot has no fmt or CLI11.
include(${CMAKE_CURRENT_LIST_DIR}/header_only_libraries.cmake)

# Programs built for Node.js run their checks there; this Node.js must not fetch
# the .wasm, which emscripten's loader would try when fetch exists.
find_program(TALVO_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TALVO_NODE} --no-experimental-fetch)

# A command-line program for Node.js: the host's files, standard streams and exit
# status, as a native program has them.
function(talvo_node_program target)
  set_target_properties(${target} PROPERTIES SUFFIX .js)
  target_link_options(${target} PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
                                        -sALLOW_MEMORY_GROWTH=1)
endfunction()

# The page and the tools for the web: no SDL, the browser is the platform.
macro(talvo_platform_parts)
  add_subdirectory(src/display)
  add_subdirectory(src/system/keyboard)
  add_subdirectory(src/system/figure_text)
  add_subdirectory(src/system/web)
  add_subdirectory(tools)
  add_subdirectory(bench/web)
  add_test_directories(tests/support tests/portable tests/web)
endmacro()
