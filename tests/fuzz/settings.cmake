# Parsing and rewriting of the settings file (registry export text).
lumet_add_fuzzer(fuzz_regfile
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_regfile.cpp
  LIBS lumet_shared)
