# Text-list files, the movie-list model and the folder scans.
lumet_add_test(movielist_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/movielist/CaseName.h
    ${CMAKE_CURRENT_LIST_DIR}/movielist/TextListFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/movielist/MovieListTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/movielist/FolderScanTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/movielist/MovieListBulkTest.cpp
  LIBS lumet_shared lumet_platform_fakes
  LABELS unit)
