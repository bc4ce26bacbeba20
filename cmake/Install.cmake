# SPDX-License-Identifier: GPL-3.0-or-later
# `cmake --install build --prefix P` and the Debian package (`cpack -G DEB`,
# or the target `package`):
#   P/lib/lumet/       the program folder, whatever the build put into it
#   P/bin/             links to the programs (they find their folder from
#                      the real path of their executable)
#   P/libexec/xscreensaver/nimbra and P/share/xscreensaver/config/nimbra.xml
#                      the hack where Debian's screen-saver host looks
#   P/share/...        desktop entries, icons, metainfo, manual pages, copyright
set(LUMET_INSTALL_PROGRAM_DIR "lib/lumet")
set(LUMET_PACKAGING_DIR "${CMAKE_SOURCE_DIR}/packaging")
set(LUMET_PACKAGING_OUT "${CMAKE_BINARY_DIR}/packaging")

# The whole program folder: a file that a new target or resource adds to it
# is installed without a change here. The lists are each user's own; one left
# by a manual run of an older build must never ship.
install(DIRECTORY "${LUMET_APP_DIR}/"
  DESTINATION "${LUMET_INSTALL_PROGRAM_DIR}"
  USE_SOURCE_PERMISSIONS
  PATTERN "*.lit" EXCLUDE
  # Libraries are opened, never run.
  PATTERN "*.so" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# install(DIRECTORY) does not strip; --strip and the package do it here.
install(CODE "set(LUMET_STRIP \"${CMAKE_STRIP}\")
set(LUMET_STRIP_FOLDER \"${LUMET_INSTALL_PROGRAM_DIR}\")")
install(SCRIPT "${CMAKE_CURRENT_LIST_DIR}/StripProgramFolder.cmake")

# Relative links, so that the prefix can move (a package root, DESTDIR).
file(MAKE_DIRECTORY "${LUMET_PACKAGING_OUT}/bin" "${LUMET_PACKAGING_OUT}/hack")
foreach(program lumet nimbra)
  file(CREATE_LINK "../${LUMET_INSTALL_PROGRAM_DIR}/${program}"
    "${LUMET_PACKAGING_OUT}/bin/${program}" SYMBOLIC)
  install(FILES "${LUMET_PACKAGING_OUT}/bin/${program}" DESTINATION bin)
endforeach()
file(CREATE_LINK "../../${LUMET_INSTALL_PROGRAM_DIR}/nimbra" "${LUMET_PACKAGING_OUT}/hack/nimbra"
  SYMBOLIC)
install(FILES "${LUMET_PACKAGING_OUT}/hack/nimbra" DESTINATION libexec/xscreensaver)
install(FILES "${LUMET_PACKAGING_DIR}/xscreensaver/nimbra.xml"
  DESTINATION share/xscreensaver/config)

install(FILES
  "${LUMET_PACKAGING_DIR}/applications/lumet.desktop"
  "${LUMET_PACKAGING_DIR}/applications/nimbra.desktop"
  DESTINATION share/applications)
install(FILES
  "${LUMET_PACKAGING_DIR}/metainfo/org.orvane.lumet.metainfo.xml"
  "${LUMET_PACKAGING_DIR}/metainfo/org.orvane.nimbra.metainfo.xml"
  DESTINATION share/metainfo)

# Icons: drawn once as SVG, rendered to the fixed sizes of the icon theme.
find_program(RSVG_CONVERT rsvg-convert)
if(NOT RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert is missing: run tools/install-deps.sh first")
endif()
set(LUMET_ICON_SIZES 16 22 24 32 48 64 128 256)
set(LUMET_ICON_SOURCES
  "lumet=${CMAKE_SOURCE_DIR}/resources/images/lumet.svg"
  "nimbra=${LUMET_PACKAGING_DIR}/icons/nimbra.svg")
set(LUMET_ICON_FILES "")
foreach(entry IN LISTS LUMET_ICON_SOURCES)
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 svg)
  install(FILES "${svg}" DESTINATION share/icons/hicolor/scalable/apps RENAME "${name}.svg")
  foreach(size IN LISTS LUMET_ICON_SIZES)
    set(png "${LUMET_PACKAGING_OUT}/icons/${size}x${size}/${name}.png")
    add_custom_command(
      OUTPUT "${png}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${LUMET_PACKAGING_OUT}/icons/${size}x${size}"
      COMMAND "${RSVG_CONVERT}" -w ${size} -h ${size} -o "${png}" "${svg}"
      DEPENDS "${svg}"
      VERBATIM)
    list(APPEND LUMET_ICON_FILES "${png}")
    install(FILES "${png}" DESTINATION "share/icons/hicolor/${size}x${size}/apps")
  endforeach()
endforeach()

# Manual pages and the changelog go compressed, as Debian keeps them.
set(LUMET_GZIPPED
  "man/lumet.1=man/lumet.1.gz"
  "man/nimbra.1=man/nimbra.1.gz"
  "debian/changelog=doc/changelog.gz")
set(LUMET_GZIPPED_FILES "")
foreach(entry IN LISTS LUMET_GZIPPED)
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 source)
  list(GET parts 1 output)
  get_filename_component(output_dir "${LUMET_PACKAGING_OUT}/${output}" DIRECTORY)
  add_custom_command(
    OUTPUT "${LUMET_PACKAGING_OUT}/${output}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${output_dir}"
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh "${LUMET_PACKAGING_DIR}/${source}"
      "${LUMET_PACKAGING_OUT}/${output}"
    DEPENDS "${LUMET_PACKAGING_DIR}/${source}"
    VERBATIM)
  list(APPEND LUMET_GZIPPED_FILES "${LUMET_PACKAGING_OUT}/${output}")
endforeach()
install(FILES "${LUMET_PACKAGING_OUT}/man/lumet.1.gz" "${LUMET_PACKAGING_OUT}/man/nimbra.1.gz"
  DESTINATION share/man/man1)
install(FILES "${LUMET_PACKAGING_DIR}/debian/copyright" "${LUMET_PACKAGING_OUT}/doc/changelog.gz"
  DESTINATION share/doc/lumet)

add_custom_target(install_files ALL DEPENDS ${LUMET_ICON_FILES} ${LUMET_GZIPPED_FILES})

# The Debian package. Its library dependencies come from the binaries
# (dpkg-shlibdeps); the programs also start Qt WebEngine's process, load Qt's
# X11 platform plug-in and call xdg-utils, which no binary names.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumet)
set(CPACK_PACKAGE_VENDOR Orvane)
set(CPACK_PACKAGE_CONTACT "Orvane <lumet@orvane.example>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "animated desktop character and SWF movie screen saver")
# Written into CPack's configuration as they stand: the description's quotes
# would otherwise end its string there.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_DESCRIPTION [[
Lumet puts an animated character, any SWF movie, on the desktop, with a
tray menu, an hourly chime and timed tasks. Nimbra is a screen saver that
plays a list of SWF movies full screen, and also runs inside a screen-saver
host as the hack "nimbra -root". Movies are played by Ruffle, which ships
inside.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.orvane.example/lumet/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6webenginecore6-bin, qt6-qpa-plugins, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_CHECKSUM SHA256)
include(CPack)
