# SPDX-License-Identifier: GPL-3.0-or-later
# Per-target warnings; -Werror (on by default) so new warnings do not pile up.
function(lumet_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wold-style-cast -Woverloaded-virtual -Wnon-virtual-dtor)
  if(LUMET_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
