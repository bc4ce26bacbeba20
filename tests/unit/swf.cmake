# SWF header reader, swfmake, and Ruffle playing what swfmake writes.
set(SWF_TEST_DIR ${CMAKE_CURRENT_LIST_DIR}/swf)

find_package(Qt6 COMPONENTS WebEngineWidgets)
if(TARGET Qt6::WebEngineWidgets)
  lumet_add_test(swf_ruffle_test
    SOURCES ${SWF_TEST_DIR}/RufflePage.h ${SWF_TEST_DIR}/RufflePage.cpp
            ${SWF_TEST_DIR}/RufflePlaybackTest.cpp
    LIBS lumet_swf lumet_swfmake Qt6::WebEngineWidgets
    LABELS unit
    TIMEOUT 600)
  add_dependencies(swf_ruffle_test app_folder app_movies)
endif()

lumet_add_test(swf_reader_test
  SOURCES ${SWF_TEST_DIR}/SwfReference.h ${SWF_TEST_DIR}/SwfReference.cpp
          ${SWF_TEST_DIR}/SwfinfTest.cpp
  LIBS lumet_swf lumet_swfmake ZLIB::ZLIB
  LABELS unit)

lumet_add_test(swfmake_test
  SOURCES ${SWF_TEST_DIR}/SwfMakeTest.cpp
  LIBS lumet_swf lumet_swfmake ZLIB::ZLIB
  LABELS unit)
add_dependencies(swfmake_test swfmake swfinfo)
