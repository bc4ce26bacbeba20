# The stage: placement, page, backdrop JPEG and the main window's stage
# handlers on fake desktops.
lumet_add_test(lumet_stage_tests
  SOURCES
    unit/stage/TestStagePlacement.cpp
    unit/stage/TestStagePage.cpp
    unit/stage/TestBackdropJpeg.cpp
    unit/stage/TestMainFormStage.cpp
  LIBS lumet_app lumet_platform_fakes PkgConfig::LUMET_TURBOJPEG
  LABELS unit)
