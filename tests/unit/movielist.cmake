# Text-list files, the movie-list model and the folder scans.
lumet_add_test(movielist_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/movielist/CaseName.h
    ${CMAKE_CURRENT_LIST_DIR}/movielist/TextListFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/movielist/MovieListTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/movielist/FolderScanTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/movielist/MovieListBulkTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/movielist/QtFolderBrowserTest.cpp
  LIBS lumet_shared lumet_platform_fakes
  LABELS unit)

# Opening a list entry through the real desktop services, which only a real
# X display provides (the offscreen platform cannot open documents), so the
# whole executable runs under its own Xvfb.
add_executable(movielist_open_tests ${CMAKE_CURRENT_LIST_DIR}/movielist/MovieListOpenTest.cpp)
target_link_libraries(movielist_open_tests PRIVATE
  lumet_testmain GTest::gtest lumet_shared lumet_platform_fakes)
target_include_directories(movielist_open_tests PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
lumet_warnings(movielist_open_tests)
add_test(NAME movielist_open_tests
  COMMAND xvfb-run --auto-servernum "--server-args=-screen 0 640x480x24"
          $<TARGET_FILE:movielist_open_tests>)
set_tests_properties(movielist_open_tests PROPERTIES
  LABELS desktop TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=xcb")
