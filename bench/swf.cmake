# The SWF header reader on a 64 MiB compressed movie, against the full-inflate
# reading; run by hand: build/bench/bench_swfinfo
if(TARGET benchmark::benchmark)
  add_executable(bench_swfinfo ${CMAKE_CURRENT_LIST_DIR}/swf/SwfHeaderBench.cpp
    ${CMAKE_SOURCE_DIR}/tests/unit/swf/SwfReference.cpp)
  target_include_directories(bench_swfinfo PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(bench_swfinfo PRIVATE lumet_swf benchmark::benchmark ZLIB::ZLIB Qt6::Core)
  lumet_warnings(bench_swfinfo)
endif()
