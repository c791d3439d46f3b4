# The programs hardened as Debian hardens its packages: stack protector, fortified
# calls, PIE, full RELRO, immediate binding, and stack clash protection. No
# -fcf-protection: Debian 12's C start-up files are not marked for it, so the linker
# drops the mark from every program. The Debian package leaves this off
# (TALVO_HARDEN=OFF) and takes the same flags from dpkg-buildflags instead. Only for
# Linux, where the link flags are ELF's; off with the sanitizers, whose interceptors
# stand where the fortified calls would, and where nothing optimises, since
# _FORTIFY_SOURCE works only on optimised code.
option(TALVO_HARDEN "Build hardened programs (stack protector, fortify, PIE, full RELRO)" ON)
set(TALVO_HARDENED OFF)
if(NOT TALVO_HARDEN OR TALVO_SANITIZE OR TALVO_SANITIZE_THREADS
   OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux"
   OR NOT CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  return()
endif()
set(TALVO_HARDENED ON)

include(CheckPIESupported)
check_pie_supported()
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong -fstack-clash-protection -D_FORTIFY_SOURCE=2
                    -Wformat -Werror=format-security)
add_link_options(LINKER:-z,relro LINKER:-z,now)
