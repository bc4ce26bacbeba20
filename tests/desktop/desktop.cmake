# Desktop tests: the real programs under a private Xvfb with openbox and trayer
# (tests/support/DesktopSession), driven with xdotool and checked by pixels.
find_package(PkgConfig REQUIRED)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)

add_library(lumet_desktop_harness STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/support/DesktopSession.h
  ${CMAKE_CURRENT_SOURCE_DIR}/support/DesktopSession.cpp)
target_include_directories(lumet_desktop_harness PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(lumet_desktop_harness PUBLIC Qt6::Core Qt6::Gui PRIVATE PkgConfig::XCB)
lumet_warnings(lumet_desktop_harness)

lumet_add_test(lumet_desktop_tests
  SOURCES desktop/LumetDesktopTest.cpp
  LIBS lumet_desktop_harness lumet_shared lumet_platform
  LABELS desktop
  TIMEOUT 600)
add_dependencies(lumet_desktop_tests lumet)
