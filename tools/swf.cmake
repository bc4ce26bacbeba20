# swfinfo prints an SWF header as the reader sees it; swfmake writes our own
# movies from a text description (the shipped characters, test fixtures).
add_library(lumet_swfmake STATIC
  ${CMAKE_CURRENT_LIST_DIR}/swfmake/SwfWriter.h ${CMAKE_CURRENT_LIST_DIR}/swfmake/SwfWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/swfmake/Movie.h ${CMAKE_CURRENT_LIST_DIR}/swfmake/Movie.cpp
  ${CMAKE_CURRENT_LIST_DIR}/swfmake/MovieDescription.h
  ${CMAKE_CURRENT_LIST_DIR}/swfmake/MovieDescription.cpp)
target_include_directories(lumet_swfmake PUBLIC ${CMAKE_CURRENT_LIST_DIR}/swfmake)
target_link_libraries(lumet_swfmake PUBLIC Qt6::Core PRIVATE ZLIB::ZLIB)
lumet_warnings(lumet_swfmake)

add_executable(swfmake ${CMAKE_CURRENT_LIST_DIR}/swfmake/main.cpp)
target_link_libraries(swfmake PRIVATE lumet_swfmake Qt6::Core)
set_target_properties(swfmake PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LUMET_TOOLS_DIR})
lumet_warnings(swfmake)

add_executable(swfinfo ${CMAKE_CURRENT_LIST_DIR}/swfinfo/main.cpp)
target_link_libraries(swfinfo PRIVATE lumet_swf Qt6::Core)
set_target_properties(swfinfo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LUMET_TOOLS_DIR})
lumet_warnings(swfinfo)
