# The character library, the "Lumet Files" submenu and the commands that
# choose, hide and show the character.
lumet_add_test(lumet_character_tests
  SOURCES
    unit/characters/CharacterLibraryTest.cpp
    unit/characters/QtFileOpenDialogTest.cpp
    unit/characters/CharacterCommandsTest.cpp
  LIBS lumet_app lumet_platform_fakes
  LABELS unit)
