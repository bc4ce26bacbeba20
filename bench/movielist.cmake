# Adding a 20,000-movie tree against `find | sort`; run by hand:
#   build/bench/bench_movielist [movies] [rounds]
add_executable(bench_movielist ${CMAKE_CURRENT_LIST_DIR}/MovieListBench.cpp)
target_link_libraries(bench_movielist PRIVATE lumet_shared lumet_platform_fakes Qt6::Core)
target_include_directories(bench_movielist PRIVATE ${CMAKE_SOURCE_DIR})
lumet_warnings(bench_movielist)
