# zi_write_embedded(<in> <out> <namespace> <symbol>): one embedded text source, rewritten only on change.
function(zi_write_embedded in out ns sym)
  file(READ "${in}" content)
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
