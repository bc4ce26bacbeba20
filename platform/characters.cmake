# The file-open dialog of "Select Lumet File...".
target_sources(lumet_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FileOpenDialog.h
  ${CMAKE_CURRENT_LIST_DIR}/x11/QtFileOpenDialog.h ${CMAKE_CURRENT_LIST_DIR}/x11/QtFileOpenDialog.cpp)
target_sources(lumet_platform_fakes INTERFACE
  ${CMAKE_CURRENT_LIST_DIR}/fake/FakeFileOpenDialog.h)
