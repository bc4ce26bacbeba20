# The stage: placement, the backdrop JPEG, the page template and the main
# window's stage handlers.
pkg_check_modules(LUMET_TURBOJPEG REQUIRED IMPORTED_TARGET GLOBAL libturbojpeg)

target_sources(lumet_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/StagePlacement.h ${CMAKE_CURRENT_LIST_DIR}/StagePlacement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StagePage.h ${CMAKE_CURRENT_LIST_DIR}/StagePage.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BackdropJpeg.h ${CMAKE_CURRENT_LIST_DIR}/BackdropJpeg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainFormStage.cpp
  ${CMAKE_SOURCE_DIR}/resources/stage.qrc)
target_link_libraries(lumet_app PUBLIC lumet_swf PRIVATE PkgConfig::LUMET_TURBOJPEG)
target_link_libraries(lumet PRIVATE lumet_webview)
