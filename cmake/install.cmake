# Where `make install` and the Debian package put the program and its files.
# The editor finds its utilities relative to its own binary:
#   PREFIX/bin/vellux, PREFIX/lib/vellux/utilities/*.exe
include(GNUInstallDirs)

# make install keeps a record of the folders it is about to create (the ones
# missing before it), so that make uninstall can remove them where they are
# left empty. Only when the Makefile asks (VELLUX_INSTALL_RECORD): the
# package's staging and the tests' installs keep none.
set(VELLUX_INSTALL_FOLDERS
    ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_LIBDIR}/vellux/utilities ${CMAKE_INSTALL_MANDIR}/man1
    ${CMAKE_INSTALL_DATADIR}/applications ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
    ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
    ${CMAKE_INSTALL_DOCDIR})
install(CODE "
  if(DEFINED ENV{VELLUX_INSTALL_RECORD})
    foreach(folder IN ITEMS ${VELLUX_INSTALL_FOLDERS})
      set(d \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${folder}\")
      while(NOT EXISTS \"\${d}\")
        file(APPEND \"\$ENV{VELLUX_INSTALL_RECORD}\" \"\${d}\\n\")
        get_filename_component(d \"\${d}\" DIRECTORY)
      endwhile()
    endforeach()
  endif()")

install(TARGETS vellux RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET vellux-escp2pdf)
  install(TARGETS vellux-escp2pdf RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# Every utility of the build, as a target, so that the package strips it.
install(TARGETS ${VELLUX_UTILITY_TARGETS} RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR}/vellux/utilities)

# The manual pages and the package's changelog are installed compressed
# (gzip -n: the same bytes at every build).
set(VELLUX_MAINTAINER "VELLUX developers <vellux@example.org>" CACHE STRING
    "The package's maintainer, as Name <address>")
set(VELLUX_DEBIAN_RELEASE 1)
configure_file(${CMAKE_SOURCE_DIR}/data/changelog.Debian.in ${CMAKE_BINARY_DIR}/doc/changelog.Debian @ONLY)
set(VELLUX_COMPRESSED_DOCS)
function(vellux_compressed source output)
  add_custom_command(OUTPUT ${output} COMMAND gzip -9 -n -c ${source} > ${output} DEPENDS ${source} VERBATIM)
  set(VELLUX_COMPRESSED_DOCS ${VELLUX_COMPRESSED_DOCS} ${output} PARENT_SCOPE)
endfunction()
foreach(page vellux.1 vellux-escp2pdf.1)
  if(EXISTS ${CMAKE_SOURCE_DIR}/docs/${page})
    vellux_compressed(${CMAKE_SOURCE_DIR}/docs/${page} ${CMAKE_BINARY_DIR}/doc/${page}.gz)
    install(FILES ${CMAKE_BINARY_DIR}/doc/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()
vellux_compressed(${CMAKE_BINARY_DIR}/doc/changelog.Debian ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz)
add_custom_target(compressed_docs ALL DEPENDS ${VELLUX_COMPRESSED_DOCS})
install(FILES ${CMAKE_BINARY_DIR}/doc/changelog.Debian.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# In the package only: what lintian is told about it.
install(FILES ${CMAKE_SOURCE_DIR}/data/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME vellux COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/data/vellux.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/vellux-48.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps RENAME vellux.png)
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/vellux-256.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME vellux.png)
install(FILES ${CMAKE_SOURCE_DIR}/data/icons/vellux.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Machine-readable; the licence's text is the system's own copy of the GPL.
install(FILES ${CMAKE_SOURCE_DIR}/data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# make package: build/vellux_4.0-1_amd64.deb
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellux)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VELLUX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen text editor in the style of the MS-DOS era")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "VELLUX shows a 640 x 480, 16-colour VGA screen with a drop-down menu bar, alert\nboxes, its own panels and a file selector, driven by keyboard and mouse: line\nblocks with copy, paste, sort and reflow, find and replace, goto by line or\npage, ten line marks, printing on ESC/P printers or to PDF, external utilities\nand a command shell. It runs in an SDL2 window, inside a terminal, and headless\nby script.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VELLUX_DEBIAN_RELEASE})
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
# One package of what make install puts in place and the debian component.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)
include(CPack)
