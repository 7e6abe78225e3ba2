# Installing the app as a Linux desktop app (`cmake --install`), and its Debian
# package (`cpack -G DEB` in the build folder). Included by the root
# CMakeLists after cmake/app.cmake.
#
# What goes where, under the prefix:
#   bin/quova-notes                                   the program, pages inside
#   share/applications/com.ravix.wobbin.desktop       the launcher entry
#   share/icons/hicolor/<n>x<n>/apps/com.ravix.wobbin.png, scalable/.../*.svg
#   share/metainfo/com.ravix.wobbin.metainfo.xml      AppStream
#   share/doc/quova-notes/                            copyright, font licences

include(GNUInstallDirs)

set(QUOVA_APP_ID com.ravix.wobbin)
set(QUOVA_PACKAGE_NAME quova-notes)
set(QUOVA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/${QUOVA_PACKAGE_NAME})

install(TARGETS quova-notes RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/${QUOVA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/${QUOVA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/icons/app/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
        FILES_MATCHING PATTERN "*.png")
install(FILES ${CMAKE_SOURCE_DIR}/icons/app/${QUOVA_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/data/copyright DESTINATION ${QUOVA_DOC_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/pages/fonts/licenses/ DESTINATION ${QUOVA_DOC_DIR}/fonts)

# --- the Debian package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${QUOVA_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quova Notes developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "paper notes that live on the desktop")
set(CPACK_PACKAGE_DESCRIPTION
    "Every note is a small borderless window showing one sheet of coloured paper.
Notes carry writing in nine pens, checklists and drawings, sit behind, among or
in front of other windows, follow virtual desktops, and can be pinned on boards
tied with strings. A dashboard lists, searches and edits everything; a tray
menu and global shortcuts give quick access.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://wobbin.ravix.com")
# The libraries the program links, with their versions, from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The web engine is loaded when the first page is needed, not linked, so the
# libraries' scan does not see it: it is named here, at the version built against.
if(WEBKIT_VERSION)
  string(REGEX MATCH "^[0-9]+\\.[0-9]+" webkit_minor "${WEBKIT_VERSION}")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libwebkit2gtk-4.1-0 (>= ${webkit_minor})")
endif()
# The boards' emoji name tags are drawn with a colour emoji font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji")
include(CPack)

# --- checks: the entry, metainfo and icons as the desktop's tools read them;
# the package built, listed, unpacked and its program run under Xvfb.
if(QUOVA_TESTS)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME install.metadata
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/install/metadata_check.py
                   ${CMAKE_SOURCE_DIR} $<TARGET_FILE_NAME:quova-notes>)
  set_tests_properties(install.metadata PROPERTIES TIMEOUT 120)
  # The launcher it drives reads the entry through GTK, from the system's python3.
  find_program(QUOVA_SYSTEM_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
  add_test(NAME install.package
           COMMAND ${QUOVA_SYSTEM_PYTHON} ${CMAKE_SOURCE_DIR}/tests/install/package_check.py
                   ${CMAKE_BINARY_DIR} ${CMAKE_BINARY_DIR}/test-artifacts ${PROJECT_VERSION})
  set_tests_properties(install.package PROPERTIES TIMEOUT 900)
endif()
