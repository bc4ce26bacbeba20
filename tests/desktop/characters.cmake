# Choosing, hiding and showing the character on a real desktop.
lumet_add_test(lumet_character_desktop_tests
  SOURCES desktop/CharacterDesktopTest.cpp
  LIBS lumet_desktop_harness lumet_shared lumet_platform
  LABELS desktop
  TIMEOUT 600)
add_dependencies(lumet_character_desktop_tests lumet)
