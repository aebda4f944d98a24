# zi_write_embedded(<in> <out> <namespace> <symbol>): one embedded text source, rewritten only on change.
# A line `#include "file"` in the text is replaced by that file (a path relative to the file that names it),
# resolved here, at build time, so the shader compiler never sees it; each file goes in once per text, the
# first time it is named. Every file read is returned in ZI_EMBED_READ for the caller's dependencies.

# zi_expand_includes(<file> <out-var>): the text of <file> with its includes resolved, recursively.
function(zi_expand_includes file outvar)
  get_filename_component(dir "${file}" DIRECTORY)
  file(READ "${file}" content)
  set(done "")
  set(pattern "(^|\n)[ \t]*#[ \t]*include[ \t]+\"([^\"\n]+)\"[^\n]*")
  while(TRUE)
    string(REGEX MATCH "${pattern}" line "${content}")
    if(line STREQUAL "")
      break()
    endif()
    set(lead "${CMAKE_MATCH_1}")
    get_filename_component(named "${CMAKE_MATCH_2}" ABSOLUTE BASE_DIR "${dir}")
    if(NOT EXISTS "${named}")
      message(FATAL_ERROR "${file}: included file not found: ${CMAKE_MATCH_2}")
    endif()
    get_property(seen GLOBAL PROPERTY ZI_EMBED_SEEN)
    if("${named}" IN_LIST seen)
      set(text "")
    else()
      set_property(GLOBAL APPEND PROPERTY ZI_EMBED_SEEN "${named}")
      zi_expand_includes("${named}" text)
      # The include line keeps its own line end.
      string(REGEX REPLACE "\n$" "" text "${text}")
    endif()
    # Replace the first such line only: the same include named twice goes in once.
    string(FIND "${content}" "${line}" at)
    string(LENGTH "${line}" len)
    string(SUBSTRING "${content}" 0 ${at} head)
    math(EXPR rest "${at} + ${len}")
    string(SUBSTRING "${content}" ${rest} -1 tail)
    set(content "${head}${lead}${text}${tail}")
  endwhile()
  set(${outvar} "${content}" PARENT_SCOPE)
endfunction()

function(zi_write_embedded in out ns sym)
  set_property(GLOBAL PROPERTY ZI_EMBED_SEEN "${in}")
  zi_expand_includes("${in}" content)
  get_property(read GLOBAL PROPERTY ZI_EMBED_SEEN)
  set(ZI_EMBED_READ "${read}" PARENT_SCOPE)
  # Raw string chunks stay well below compiler literal limits.
  set(chunks "")
  string(LENGTH "${content}" len)
  set(pos 0)
  while(pos LESS len)
    string(SUBSTRING "${content}" ${pos} 12000 piece)
    string(APPEND chunks "R\"zi_embed(${piece})zi_embed\"\n")
    math(EXPR pos "${pos} + 12000")
  endwhile()
  if(chunks STREQUAL "")
    set(chunks "\"\"")
  endif()
  file(CONFIGURE OUTPUT "${out}" CONTENT "// Generated from ${in}; do not edit.
namespace ${ns} {
extern const char* const ${sym};
const char* const ${sym} =
@chunks@;
}  // namespace ${ns}
" @ONLY)
endfunction()
