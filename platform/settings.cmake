# The settings store's backends: the registry file, the autostart entry and the
# desktop's wallpaper settings.
pkg_check_modules(LUMET_SETTINGS_GIO REQUIRED IMPORTED_TARGET GLOBAL gio-2.0)
pkg_check_modules(LUMET_SETTINGS_XCB REQUIRED IMPORTED_TARGET GLOBAL xcb)

target_sources(lumet_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/RegistryStorage.h
  ${CMAKE_CURRENT_LIST_DIR}/Autostart.h
  ${CMAKE_CURRENT_LIST_DIR}/DesktopAppearance.h
  ${CMAKE_CURRENT_LIST_DIR}/x11/XdgConfigHome.h
  ${CMAKE_CURRENT_LIST_DIR}/x11/FileRegistryStorage.h ${CMAKE_CURRENT_LIST_DIR}/x11/FileRegistryStorage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/XdgAutostart.h ${CMAKE_CURRENT_LIST_DIR}/x11/XdgAutostart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/X11DesktopAppearance.h ${CMAKE_CURRENT_LIST_DIR}/x11/X11DesktopAppearance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/DefaultRegistryBackends.h ${CMAKE_CURRENT_LIST_DIR}/x11/DefaultRegistryBackends.cpp)
target_link_libraries(lumet_platform PRIVATE PkgConfig::LUMET_SETTINGS_GIO PkgConfig::LUMET_SETTINGS_XCB)

target_sources(lumet_platform_fakes INTERFACE
  ${CMAKE_CURRENT_LIST_DIR}/fake/FakeRegistryStorage.h
  ${CMAKE_CURRENT_LIST_DIR}/fake/FakeAutostart.h
  ${CMAKE_CURRENT_LIST_DIR}/fake/FakeDesktopAppearance.h)
