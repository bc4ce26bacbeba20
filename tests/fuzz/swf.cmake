# The SWF header reader against any byte string.
lumet_add_fuzzer(fuzz_swfinfo
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/swf/fuzz_swfinfo.cpp
          ${CMAKE_SOURCE_DIR}/tests/unit/swf/SwfReference.cpp
  LIBS lumet_swf ZLIB::ZLIB)
