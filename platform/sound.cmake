# Loading the sound library and the music plug-ins by name.
target_sources(lumet_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/LibraryLoader.h
  ${CMAKE_CURRENT_LIST_DIR}/x11/DlLibraryLoader.h
  ${CMAKE_CURRENT_LIST_DIR}/x11/DlLibraryLoader.cpp)
target_link_libraries(lumet_platform PRIVATE ${CMAKE_DL_LIBS})
target_sources(lumet_platform_fakes INTERFACE ${CMAKE_CURRENT_LIST_DIR}/fake/FakeLibraryLoader.h)
