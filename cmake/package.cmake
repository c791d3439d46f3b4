# `cpack -G DEB` (make deb): the Debian package of what `cmake --install` installs.
set(CPACK_PACKAGE_NAME talvo)
set(CPACK_PACKAGE_VENDOR "The talvo developers")
set(CPACK_PACKAGE_CONTACT "The talvo developers <talvo-developers@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "draws orbits of the Gumowski-Mira map full screen")
set(CPACK_PACKAGE_DESCRIPTION
    "talvo fills the screen with orbits of the Gumowski-Mira map, one figure\n"
    "after another, point by point, in sixteen colours that change with every\n"
    "point. Every real computation is rounded as an 80-bit extended unit rounds\n"
    "it, on the x87 unit or in software, so the same time of day at start-up\n"
    "gives the same figures on any machine. It also runs as a screen saver.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Debian wants the licence and the changes (of a native package) in the package's documentation folder.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/talvo)
set(changelog_gz ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
                   COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${changelog_gz}
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
add_custom_target(package_changelog ALL DEPENDS ${changelog_gz})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog_gz} DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
include(CPack)
