# zi_embed_text(<target> <namespace> <file>...)
# Embeds each text file as `extern const char* const <namespace>::k<Stem>` in a generated C++ source
# added to <target>, so the binary never reads shader files at run time. The stem is the file name
# without extension in UpperCamelCase (mask_down.frag -> kMaskDown). The source is written at configure
# time and CMake re-runs when a text or a file it includes changes, so targets in any folder can use it.
# Shader files share code by `#include "file"`, resolved when the text is embedded (EmbedOne.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/EmbedOne.cmake")

function(zi_embed_text target ns)
  foreach(src IN LISTS ARGN)
    get_filename_component(abs "${src}" ABSOLUTE)
    get_filename_component(stem "${src}" NAME_WE)
    string(REPLACE "-" "_" stem "${stem}")
    string(REPLACE "_" ";" parts "${stem}")
    set(sym "k")
    foreach(p IN LISTS parts)
      string(SUBSTRING "${p}" 0 1 head)
      string(SUBSTRING "${p}" 1 -1 tail)
      string(TOUPPER "${head}" head)
      string(APPEND sym "${head}${tail}")
    endforeach()
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${abs}")
    string(MAKE_C_IDENTIFIER "${rel}" id)
    set(out "${PROJECT_BINARY_DIR}/embedded/${id}.cpp")
    zi_write_embedded("${abs}" "${out}" "${ns}" "${sym}")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZI_EMBED_READ})
    target_sources(${target} PRIVATE "${out}")
  endforeach()
endfunction()
