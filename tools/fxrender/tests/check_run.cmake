# Runs fxrender once: cmake -DFXRENDER=<exe> -DARGS=<list> -DEXIT=<code> [-DMESSAGE=<list>] [-DFILES=<list>] -P
# Passes when it exits with EXIT (a crash never does), its output contains every text of MESSAGE and every
# one of FILES exists as a non-empty file written by this run.
foreach(f IN LISTS FILES)
  file(REMOVE "${f}")
endforeach()

execute_process(COMMAND "${FXRENDER}" ${ARGS}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")

if(NOT "${result}" STREQUAL "${EXIT}")
  message(FATAL_ERROR "fxrender ${ARGS}\nexited with '${result}', expected ${EXIT}:\n${all}")
endif()
foreach(m IN LISTS MESSAGE)
  string(FIND "${all}" "${m}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "fxrender ${ARGS}\ndid not say \"${m}\":\n${all}")
  endif()
endforeach()
foreach(f IN LISTS FILES)
  if(EXISTS "${f}")
    file(SIZE "${f}" size)
  endif()
  if(NOT EXISTS "${f}" OR size EQUAL 0)
    message(FATAL_ERROR "fxrender ${ARGS}\ndid not write ${f}:\n${all}")
  endif()
endforeach()
message(STATUS "fxrender ${ARGS}: exit ${result} as expected")
