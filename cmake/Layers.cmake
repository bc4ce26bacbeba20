# SPDX-License-Identifier: GPL-3.0-or-later
# The layers of docs/ARCHITECTURE.md, checked when the build is configured:
# the libraries that work against the platform interfaces alone (so that
# their tests run on the fakes, without X, GIO or D-Bus) fail the configure
# step when anything they link reaches the Linux implementation.

# Every target that `target` links, directly or through others.
function(lumet_link_closure target out)
  set(seen "")
  set(todo ${target})
  list(LENGTH todo left)
  while(left GREATER 0)
    list(POP_FRONT todo current)
    list(LENGTH todo left)
    if(NOT TARGET "${current}" OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    set(links "")
    get_target_property(public ${current} INTERFACE_LINK_LIBRARIES)
    if(public)
      list(APPEND links ${public})
    endif()
    get_target_property(type ${current} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own ${current} LINK_LIBRARIES)
      if(own)
        list(APPEND links ${own})
      endif()
    endif()
    foreach(link IN LISTS links)
      # A static library's private links show as $<LINK_ONLY:name>.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.+)>$" "\\1" link "${link}")
      list(APPEND todo "${link}")
    endforeach()
    list(LENGTH todo left)
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Fails when one of `LIBRARIES` links one of `FORBIDDEN`.
function(lumet_check_layer)
  cmake_parse_arguments(L "" "" "LIBRARIES;FORBIDDEN" ${ARGN})
  foreach(library IN LISTS L_LIBRARIES)
    if(NOT TARGET ${library})
      continue()
    endif()
    lumet_link_closure(${library} closure)
    foreach(forbidden IN LISTS L_FORBIDDEN)
      if(forbidden IN_LIST closure AND NOT forbidden STREQUAL library)
        message(FATAL_ERROR "${library} links ${forbidden}, a layer above its own "
                            "(docs/ARCHITECTURE.md, \"Layers\")")
      endif()
    endforeach()
  endforeach()
endfunction()

lumet_check_layer(
  LIBRARIES lumet_platform_api lumet_platform_fakes lumet_shared lumet_swf lumet_swfwriter
            lumet_taskline lumet_sharedui lumet_webview nimbra_core nimbra_forms nimbra_flashinput
  FORBIDDEN lumet_platform X11::X11 PkgConfig::XCB PkgConfig::GIO)
