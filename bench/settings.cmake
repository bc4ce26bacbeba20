# The settings store's costs where it is used often, against reading the
# settings file once; run by hand: build/bench/bench_settings [rounds]
add_executable(bench_settings ${CMAKE_CURRENT_LIST_DIR}/SettingsBench.cpp)
target_link_libraries(bench_settings PRIVATE lumet_shared lumet_platform lumet_platform_fakes Qt6::Core)
target_include_directories(bench_settings PRIVATE ${CMAKE_SOURCE_DIR})
lumet_warnings(bench_settings)
