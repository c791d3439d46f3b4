# What Windows shows of each program: the icon (the desktop's, drawn by talvo-icon
# and put together by icotool) and the version details.

include(${CMAKE_CURRENT_LIST_DIR}/host_icon_tool.cmake)
find_program(TALVO_ICOTOOL icotool REQUIRED)

set(TALVO_ICON_FILE ${CMAKE_BINARY_DIR}/talvo.ico)
set(TALVO_PUBLISHER "The talvo developers")
set(TALVO_COPYRIGHT "Copyright (c) 2026 The talvo developers. MIT License.")

# The sizes Windows picks from, up to 256 px, which is kept as PNG as Windows reads it.
set(icons ${CMAKE_BINARY_DIR}/icons)
set(icon_sizes 16 24 32 48 64 128)
list(TRANSFORM icon_sizes REPLACE "(.+)" "${icons}/\\1x\\1/apps/talvo.png" OUTPUT_VARIABLE icon_pngs)
add_custom_command(OUTPUT ${TALVO_ICON_FILE}
                   COMMAND ${TALVO_HOST_ICON_TOOL} ${icons} ${CMAKE_BINARY_DIR}/host/window_icon.cpp
                   COMMAND ${TALVO_ICOTOOL} --create --output=${TALVO_ICON_FILE} ${icon_pngs}
                           --raw=${icons}/256x256/apps/talvo.png
                   DEPENDS talvo-host-icon ${TALVO_HOST_ICON_TOOL}
                   COMMENT "Drawing the icon and putting it together for Windows")
add_custom_target(talvo-windows-icon DEPENDS ${TALVO_ICON_FILE})

# Gives `target` the icon and version details, with this description.
function(talvo_windows_resources target description)
  set(TALVO_FILE_DESCRIPTION "${description}")
  set(TALVO_FILE_NAME ${target}.exe)
  set(resources ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.rc)
  configure_file(${PROJECT_SOURCE_DIR}/windows/program.rc.in ${resources} @ONLY)
  set_source_files_properties(${resources} PROPERTIES OBJECT_DEPENDS ${TALVO_ICON_FILE})
  target_sources(${target} PRIVATE ${resources})
  add_dependencies(${target} talvo-windows-icon)
endfunction()
