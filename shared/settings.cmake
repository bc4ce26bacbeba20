# The settings store: the registry key and its file form, the password digest
# and the first-start setup.
target_sources(lumet_shared PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Registry.h ${CMAKE_CURRENT_LIST_DIR}/Registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RegFile.h ${CMAKE_CURRENT_LIST_DIR}/RegFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SettingsKeys.h
  ${CMAKE_CURRENT_LIST_DIR}/Password.h ${CMAKE_CURRENT_LIST_DIR}/Password.cpp)
target_sources(lumet_shared PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FirstStart.h ${CMAKE_CURRENT_LIST_DIR}/FirstStart.cpp)
