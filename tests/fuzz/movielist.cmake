# Line splitting of the text-list files.
lumet_add_fuzzer(fuzz_textlist
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_textlist.cpp
  LIBS lumet_shared)
