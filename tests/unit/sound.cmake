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

# Needs the real libraries in the program folder, and sox and lame to make
# test sounds. Every case runs in its own process, so the sound library that
# -z nodelete keeps loaded never leaks from one case into the next.
lumet_add_test(sound_output_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/sound/AudioCapture.h
    ${CMAKE_CURRENT_LIST_DIR}/sound/AudioCapture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound/SoundOutputTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound/InputPluginTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound/DlLibraryLoaderTest.cpp
  LIBS lumet_sound lumet_platform_fakes lumet_tunes ${CMAKE_DL_LIBS}
  LABELS sound
  ENVIRONMENT "SDL_AUDIODRIVER=disk"
  TIMEOUT 120)
add_dependencies(sound_output_test Sound in_mp3 out_wave)
