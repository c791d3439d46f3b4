# talvo-icon built for this machine, for the cross builds (the page, Windows), which
# have no PNG library of their own: the target talvo-host-icon builds it as
# TALVO_HOST_ICON_TOOL.
include(ExternalProject)
ExternalProject_Add(talvo-host-icon
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${CMAKE_BINARY_DIR}/host
  CMAKE_ARGS -DTALVO_ICONS_ONLY=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release
             -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
  BUILD_COMMAND ${CMAKE_COMMAND} --build . --target talvo-icon
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${CMAKE_BINARY_DIR}/host/tools/talvo-icon)
set(TALVO_HOST_ICON_TOOL ${CMAKE_BINARY_DIR}/host/tools/talvo-icon)
