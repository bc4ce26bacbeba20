# lumet's place on the desktop: the single-instance name, the taskbar hints,
# starting other programs, the private temporary folder and the requests to end.
target_sources(lumet_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/SingleInstance.h
  ${CMAKE_CURRENT_LIST_DIR}/WindowHints.h
  ${CMAKE_CURRENT_LIST_DIR}/ProgramLauncher.h
  ${CMAKE_CURRENT_LIST_DIR}/TempFolder.h
  ${CMAKE_CURRENT_LIST_DIR}/TerminationWatcher.h
  ${CMAKE_CURRENT_LIST_DIR}/x11/LocalServerSingleInstance.h ${CMAKE_CURRENT_LIST_DIR}/x11/LocalServerSingleInstance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/X11WindowHints.h ${CMAKE_CURRENT_LIST_DIR}/x11/X11WindowHints.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/QtProgramLauncher.h ${CMAKE_CURRENT_LIST_DIR}/x11/QtProgramLauncher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/PrivateTempFolder.h ${CMAKE_CURRENT_LIST_DIR}/x11/PrivateTempFolder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/x11/UnixSignalWatcher.h ${CMAKE_CURRENT_LIST_DIR}/x11/UnixSignalWatcher.cpp)
target_link_libraries(lumet_platform PUBLIC Qt6::Network)

target_sources(lumet_platform_fakes INTERFACE
  ${CMAKE_CURRENT_LIST_DIR}/fake/FakeSingleInstance.h
  ${CMAKE_CURRENT_LIST_DIR}/fake/FakeWindowHints.h
  ${CMAKE_CURRENT_LIST_DIR}/fake/FakeProgramLauncher.h
  ${CMAKE_CURRENT_LIST_DIR}/fake/FakeTempFolder.h
  ${CMAKE_CURRENT_LIST_DIR}/fake/FakeTerminationWatcher.h)
