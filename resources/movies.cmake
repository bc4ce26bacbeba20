# Our own movies, written by swfmake from the descriptions in movies/: the
# built-in character and a few more in Lumets/, and the sample screen-saver
# movies in ScreenSaver/.
set(LUMET_MOVIE_DESCRIPTIONS
  "Lumets/default.swf=default.txt"
  "Lumets/puff.swf=puff.txt"
  "Lumets/robo.swf=robo.txt"
  "ScreenSaver/Bubbles.swf=bubbles.txt"
  "ScreenSaver/Pinwheel.swf=pinwheel.txt"
  "ScreenSaver/Sunrise.swf=sunrise.txt")

set(LUMET_MOVIE_FILES "")
foreach(entry IN LISTS LUMET_MOVIE_DESCRIPTIONS)
  string(REPLACE "=" ";" parts "${entry}")
  list(GET parts 0 movie)
  list(GET parts 1 description)
  set(source "${CMAKE_CURRENT_SOURCE_DIR}/movies/${description}")
  if(NOT EXISTS "${source}")
    continue()
  endif()
  set(output "${LUMET_APP_DIR}/${movie}")
  get_filename_component(output_dir "${output}" DIRECTORY)
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${output_dir}"
    COMMAND swfmake "${source}" "${output}"
    DEPENDS swfmake "${source}"
    COMMENT "Making ${movie}"
    VERBATIM)
  list(APPEND LUMET_MOVIE_FILES "${output}")
endforeach()
add_custom_target(app_movies ALL DEPENDS ${LUMET_MOVIE_FILES})
add_dependencies(app_folder app_movies)
