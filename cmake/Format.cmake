# SPDX-License-Identifier: GPL-3.0-or-later
# `cmake --build build --target format` reformats every C++ file of the project;
# `format-check` fails when one is not formatted.
find_program(CLANG_FORMAT NAMES clang-format clang-format-14)
if(CLANG_FORMAT)
  file(GLOB_RECURSE LUMET_FORMAT_FILES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/shared/*.[ch]pp ${CMAKE_SOURCE_DIR}/shared/*.h
    ${CMAKE_SOURCE_DIR}/lumet/*.[ch]pp ${CMAKE_SOURCE_DIR}/lumet/*.h
    ${CMAKE_SOURCE_DIR}/nimbra/*.[ch]pp ${CMAKE_SOURCE_DIR}/nimbra/*.h
    ${CMAKE_SOURCE_DIR}/platform/*.[ch]pp ${CMAKE_SOURCE_DIR}/platform/*.h
    ${CMAKE_SOURCE_DIR}/plugins/*.[ch]pp ${CMAKE_SOURCE_DIR}/plugins/*.h ${CMAKE_SOURCE_DIR}/plugins/*.c
    ${CMAKE_SOURCE_DIR}/tools/*.[ch]pp ${CMAKE_SOURCE_DIR}/tests/*.[ch]pp ${CMAKE_SOURCE_DIR}/tests/*.h
    ${CMAKE_SOURCE_DIR}/bench/*.[ch]pp)
  add_custom_target(format COMMAND ${CLANG_FORMAT} -i ${LUMET_FORMAT_FILES} VERBATIM)
  add_custom_target(format-check COMMAND ${CLANG_FORMAT} --dry-run --Werror ${LUMET_FORMAT_FILES} VERBATIM)
endif()
