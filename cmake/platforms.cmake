# The platforms, one line each: the name of the folder every subsystem keeps its code
# for that platform in (src/<subsystem>/<name>/), and what tells that a build is for
# it. A build is for the first whose condition holds. The include-rule test reads the
# names from here too.
set(TALVO_PLATFORMS "")
macro(talvo_platform name)
  list(APPEND TALVO_PLATFORMS ${name})
  if(NOT DEFINED TALVO_PLATFORM AND (${ARGN}))
    set(TALVO_PLATFORM ${name})
  endif()
endmacro()

talvo_platform(web EMSCRIPTEN)
talvo_platform(windows WIN32)
talvo_platform(desktop UNIX)
