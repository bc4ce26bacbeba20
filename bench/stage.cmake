# The stage's cost against a bare web view playing the same movie; run by hand:
# python3 bench/stage/stage_cost.py build (needs the desktop test packages).
find_package(Qt6 COMPONENTS WebEngineWidgets)
if(TARGET Qt6::WebEngineWidgets)
  add_executable(stage_bench_helper ${CMAKE_CURRENT_LIST_DIR}/stage/StageBenchHelper.cpp)
  target_link_libraries(stage_bench_helper PRIVATE Qt6::Widgets Qt6::WebEngineWidgets)
  lumet_warnings(stage_bench_helper)
  add_dependencies(stage_bench_helper lumet app_folder app_movies)
endif()
