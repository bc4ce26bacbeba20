# The stage on a real desktop: the character over the wallpaper, dragging,
# a new wallpaper, and file names that must not reach the page as markup.
lumet_add_test(lumet_stage_desktop_tests
  SOURCES desktop/StageDesktopTest.cpp
  LIBS lumet_desktop_harness lumet_shared lumet_platform
  LABELS desktop
  TIMEOUT 600)
add_dependencies(lumet_stage_desktop_tests lumet app_folder app_movies)
