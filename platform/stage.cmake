# The stage's platform pieces: the desktop under it (screen, "show desktop",
# screen copy, desktop window type) and the web view that plays the character.
target_sources(lumet_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/StageDesktop.h
  ${CMAKE_CURRENT_LIST_DIR}/x11/X11StageDesktop.h ${CMAKE_CURRENT_LIST_DIR}/x11/X11StageDesktop.cpp)

target_sources(lumet_platform_fakes INTERFACE
  ${CMAKE_CURRENT_LIST_DIR}/fake/FakeStageDesktop.h
  ${CMAKE_CURRENT_LIST_DIR}/fake/FakeStageView.h)

# Qt WebEngine stays out of lumet_platform: only the programs and the tests
# that play movies pay for it.
if(NOT LUMET_FUZZ_ONLY)
  find_package(Qt6 REQUIRED COMPONENTS WebEngineWidgets)
  add_library(lumet_webview STATIC
    ${CMAKE_CURRENT_LIST_DIR}/StageView.h
    ${CMAKE_CURRENT_LIST_DIR}/web/RuffleView.h ${CMAKE_CURRENT_LIST_DIR}/web/RuffleView.cpp)
  target_include_directories(lumet_webview PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(lumet_webview PUBLIC Qt6::Widgets Qt6::WebEngineWidgets)
  lumet_warnings(lumet_webview)
endif()
