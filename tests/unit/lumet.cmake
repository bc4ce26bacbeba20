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
