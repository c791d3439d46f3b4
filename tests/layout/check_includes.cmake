# Reads every include of the sources under ROOT and fails, one line per breach, when
# one breaks the layout's rules:
# - a portable file (outside every platform folder) includes no platform header and
#   nothing of a platform folder;
# - src/figure/ includes only the standard library and src/figure/;
# - a platform folder includes nothing of another platform's folder;
# - the layers go one way: src/figure/, src/time/, src/display/, src/system/, each
#   including nothing of those after it;
# - tools take every service from the platform they are built for, so they include
#   no platform folder; benches are desktop programs, so never the web's.
# With EXPECTED, passes when the breaches are exactly that file's lines instead.
#   cmake -DROOT=dir [-DEXPECTED=file] -P check_includes.cmake

cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/platforms.cmake)
set(platforms ${TALVO_PLATFORMS})
set(layers figure time display system)
# Headers only a platform has: its windowing, the browser, POSIX and Win32 calls.
set(platform_header
    "^(SDL[^/]*\\.h|X11/|wayland|emscripten|windows\\.h|winsock|unistd\\.h|signal\\.h|termios\\.h|poll\\.h|sys/|fcntl\\.h|spawn\\.h|time\\.h|pthread\\.h|dlfcn\\.h|pwd\\.h|dirent\\.h)")

# The platform folder a path lies in, or "" for a portable path.
function(platform_of path out)
  set(found "")
  string(REPLACE "/" ";" parts "${path}")
  foreach(part IN LISTS parts)
    if(part IN_LIST platforms)
      set(found ${part})
      break()
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# The layer of src/ a path lies in (for an include, the path it names), or "".
function(layer_of path out)
  set(found "")
  if(path MATCHES "^(src/)?([^/]+)/" AND CMAKE_MATCH_2 IN_LIST layers)
    set(found ${CMAKE_MATCH_2})
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

# Why a file of src/ may not include `header` for the layers' order, or "".
function(layer_breach file header out)
  set(why "")
  layer_of("${file}" own)
  layer_of("${header}" target)
  list(FIND layers "${own}" own_index)
  list(FIND layers "${target}" target_index)
  if(NOT own STREQUAL "" AND target_index GREATER own_index)
    set(why "the ${own} layer includes nothing of the ${target} layer above it")
  endif()
  set(${out} "${why}" PARENT_SCOPE)
endfunction()

# Why `file` may not include `header` (angled or quoted), or "" when it may.
function(breach file header angled out)
  set(why "")
  platform_of("${file}" own)
  if(angled)
    set(target "")
  else()
    platform_of("${header}" target)
  endif()
  if(file MATCHES "^src/figure/")
    if(angled AND header MATCHES "[./]")
      set(why "the figure library includes only the standard library")
    elseif(NOT angled AND NOT header MATCHES "^figure/")
      set(why "the figure library includes only itself")
    endif()
  elseif(file MATCHES "^tools/")
    if(NOT target STREQUAL "")
      set(why "tools include no platform folder")
    endif()
  elseif(file MATCHES "^bench/" AND own STREQUAL "")
    if(target STREQUAL "web")
      set(why "benches never use the web platform")
    endif()
  elseif(own STREQUAL "")
    if(angled AND header MATCHES "${platform_header}")
      set(why "a portable file includes no platform header")
    elseif(NOT target STREQUAL "")
      set(why "a portable file includes no platform folder")
    endif()
  endif()
  if(why STREQUAL "" AND NOT own STREQUAL "" AND NOT target STREQUAL ""
     AND NOT target STREQUAL own)
    set(why "the ${own} platform includes nothing of the ${target} platform")
  endif()
  if(why STREQUAL "" AND NOT angled)
    layer_breach("${file}" "${header}" why)
  endif()
  set(${out} "${why}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/src/* ${ROOT}/tools/* ${ROOT}/bench/*)
list(FILTER sources INCLUDE REGEX "\\.(cpp|hpp|h|c)$")
list(SORT sources)
set(breaches "")
foreach(file IN LISTS sources)
  file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "include[ \t]*<([^>]+)>")
      breach("${file}" "${CMAKE_MATCH_1}" TRUE why)
    elseif(line MATCHES "include[ \t]*\"([^\"]+)\"")
      breach("${file}" "${CMAKE_MATCH_1}" FALSE why)
    else()
      continue()
    endif()
    if(NOT why STREQUAL "")
      list(APPEND breaches "${file}: ${CMAKE_MATCH_1}: ${why}")
    endif()
  endforeach()
endforeach()

if(DEFINED EXPECTED)
  file(STRINGS ${EXPECTED} expected)
  if(NOT breaches STREQUAL expected)
    string(REPLACE ";" "\n  " found "${breaches}")
    string(REPLACE ";" "\n  " wanted "${expected}")
    message(NOTICE "breaches found:\n  ${found}\nbreaches expected:\n  ${wanted}")
    message(FATAL_ERROR "the breaches found are not the ones expected")
  endif()
elseif(breaches)
  string(REPLACE ";" "\n" report "${breaches}")
  message(NOTICE "${report}")
  message(FATAL_ERROR "includes that break the layout, above")
endif()
