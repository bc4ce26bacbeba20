# lumet's entry, main window, tray menu and About box, and the platform pieces
# they stand on.
lumet_add_test(lumet_shell_tests
  SOURCES
    unit/TestMenuState.cpp
    unit/TestDesktopCommands.cpp
    unit/TestMainForm.cpp
    unit/TestDesktopPlatform.cpp
  LIBS lumet_app lumet_platform_fakes
  LABELS unit)

# The application object needs a main of its own (only one may exist).
add_executable(lumet_application_tests unit/TestLumetApplication.cpp)
target_link_libraries(lumet_application_tests PRIVATE lumet_app lumet_platform_fakes GTest::gtest)
target_include_directories(lumet_application_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
lumet_warnings(lumet_application_tests)
gtest_discover_tests(lumet_application_tests
  TEST_PREFIX "lumet_application_tests."
  DISCOVERY_TIMEOUT 120
  PROPERTIES LABELS unit TIMEOUT 120 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
