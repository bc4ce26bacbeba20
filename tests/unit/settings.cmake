# The settings store: reg-file form, registry key, file locking between
# processes, autostart entry, desktop views, password digest, first start.
add_executable(lumet_regwriter ${CMAKE_CURRENT_LIST_DIR}/../support/RegWriter.cpp)
target_link_libraries(lumet_regwriter PRIVATE lumet_shared lumet_platform)
lumet_warnings(lumet_regwriter)

lumet_add_test(test_settings
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TestRegFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestRegistry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestRegistryFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestAutostart.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestDesktopAppearance.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestPassword.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TestFirstStart.cpp
  LIBS lumet_shared lumet_platform lumet_platform_fakes PkgConfig::LUMET_SETTINGS_GIO
  LABELS unit)
target_compile_definitions(test_settings PRIVATE LUMET_REGWRITER="$<TARGET_FILE:lumet_regwriter>")
add_dependencies(test_settings lumet_regwriter)
