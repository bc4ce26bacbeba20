# SPDX-License-Identifier: GPL-3.0-or-later
# Run by the install step: strips every ELF file of the installed program
# folder when the install strips (`cmake --install --strip`, the package).
if(NOT CMAKE_INSTALL_DO_STRIP)
  return()
endif()
if(NOT LUMET_STRIP)
  message(FATAL_ERROR "No strip program was found when the build was configured")
endif()
set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${LUMET_STRIP_FOLDER}")
file(GLOB_RECURSE files LIST_DIRECTORIES false "${folder}/*")
foreach(file IN LISTS files)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")
    continue()
  endif()
  execute_process(
    COMMAND "${LUMET_STRIP}" --strip-unneeded --remove-section=.comment --remove-section=.note
      "${file}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Could not strip ${file}")
  endif()
endforeach()
