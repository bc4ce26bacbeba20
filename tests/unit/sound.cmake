# Sound: the call site of the sound library, the plug-in host, the routing and
# the chime against fakes; then the real libraries, heard through SDL's disk
# audio driver.
lumet_add_test(sound_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/sound/FakeSound.h
    ${CMAKE_CURRENT_LIST_DIR}/sound/SoundLibraryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound/MusicPlayerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound/SoundRoutingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound/HourlyChimeTest.cpp
  LIBS lumet_sound lumet_platform_fakes
  LABELS unit)
