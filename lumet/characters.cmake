# The character library and the commands that choose, hide and show the
# character.
target_sources(lumet_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/CharacterLibrary.h ${CMAKE_CURRENT_LIST_DIR}/CharacterLibrary.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MainFormCharacters.cpp)
target_link_libraries(lumet_app PUBLIC lumet_swf)
