# Text-list files, the movie-list editor model and the folder scans.
target_sources(lumet_shared PRIVATE
  TextListFile.h TextListFile.cpp
  FolderScan.h FolderScan.cpp
  MovieList.h MovieList.cpp)
