# Where `make install` and the Debian package put the program and its files.
# The editor finds its utilities relative to its own binary:
#   PREFIX/bin/vellux, PREFIX/lib/vellux/utilities/*.exe
include(GNUInstallDirs)

install(TARGETS vellux RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET vellux-escp2pdf)
  install(TARGETS vellux-escp2pdf RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# Whatever utilities the build made, by their file names.
install(DIRECTORY ${CMAKE_BINARY_DIR}/utilities/ DESTINATION ${CMAKE_INSTALL_LIBDIR}/vellux/utilities
        USE_SOURCE_PERMISSIONS FILES_MATCHING PATTERN "*.exe")

install(FILES ${CMAKE_SOURCE_DIR}/docs/vellux.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(EXISTS ${CMAKE_SOURCE_DIR}/docs/vellux-escp2pdf.1)
  install(FILES ${CMAKE_SOURCE_DIR}/docs/vellux-escp2pdf.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/data/vellux.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/vellux-48.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps RENAME vellux.png)
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/vellux-256.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME vellux.png)
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/vellux.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

# make package: build/vellux_4.0-1_amd64.deb
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellux)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "VELLUX developers <vellux@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen text editor in the style of the MS-DOS era")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "VELLUX shows a 640 x 480, 16-colour VGA screen with a drop-down menu bar, alert\nboxes, its own panels and a file selector, driven by keyboard and mouse: line\nblocks with copy, paste, sort and reflow, find and replace, goto by line or\npage, ten line marks, printing on ESC/P printers or to PDF, external utilities\nand a command shell. It runs in an SDL2 window, inside a terminal, and headless\nby script.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries the program loads with dlopen when it needs them (the SDL
# window, the printed page) are no entries of the binary for dpkg-shlibdeps
# to find: named here, at the versions it would give.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsdl2-2.0-0 (>= 2.0.12), libx11-6, libcairo2 (>= 1.15.8), libfreetype6 (>= 2.2.1)")
# gdbus sends the desktop notification of a finished print job.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libglib2.0-bin")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_STRIP_FILES ON)
include(CPack)
