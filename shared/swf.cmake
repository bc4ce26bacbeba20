# The SWF header reader: lumet links it, nimbra does not.
add_library(lumet_swf STATIC ${CMAKE_CURRENT_LIST_DIR}/Swfinf.h ${CMAKE_CURRENT_LIST_DIR}/Swfinf.cpp)
target_include_directories(lumet_swf PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(lumet_swf PUBLIC Qt6::Core lumet_shared PRIVATE ZLIB::ZLIB)
lumet_warnings(lumet_swf)
