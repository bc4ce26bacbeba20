# Folder chooser for the movie-list editors.
target_sources(lumet_platform PRIVATE
  FolderBrowser.h x11/QtFolderBrowser.h x11/QtFolderBrowser.cpp)
target_sources(lumet_platform_fakes INTERFACE
  ${CMAKE_CURRENT_SOURCE_DIR}/fake/FakeFolderBrowser.h)
