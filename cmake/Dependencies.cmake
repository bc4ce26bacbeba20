# SPDX-License-Identifier: GPL-3.0-or-later
# Every outside package the project builds against, declared once. Targets
# made here are visible in every folder below the top level.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network DBus Svg)
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(X11 REQUIRED)
if(NOT X11_XRes_FOUND)
  message(FATAL_ERROR "libXRes (libxres-dev) is needed")
endif()
find_package(Threads REQUIRED)

pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)

if(LUMET_FUZZ_ONLY)
  return()
endif()

find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)

if(LUMET_BUILD_TESTS)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  find_package(GTest REQUIRED)
  find_package(benchmark REQUIRED)
  include(GoogleTest)
endif()
