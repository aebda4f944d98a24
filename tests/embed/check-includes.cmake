# Shader includes resolved when a text is embedded: each file once, paths relative to the file that names
# it, nested includes followed, a missing file stops the build. Run with cmake -DOUT=<dir> -P.
cmake_minimum_required(VERSION 3.22)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/EmbedOne.cmake")
set(here "${CMAKE_CURRENT_LIST_DIR}")

if(MODE STREQUAL "missing")
  zi_write_embedded("${here}/missing.frag" "${OUT}/missing.cpp" ns kMissing)
  return()
endif()

zi_write_embedded("${here}/top.frag" "${OUT}/top.cpp" ns kTop)
file(READ "${OUT}/top.cpp" text)
# An include already in is dropped, its line left empty.
set(expected "#version 410 core
float sharedOne() { return 1.0; }

float inner() { return sharedOne(); }

void main() {}
")
string(FIND "${text}" "${expected}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "top.frag embedded as:\n${text}\nexpected it to hold:\n${expected}")
endif()
foreach(file top.frag shared.glsl sub/inner.glsl)
  get_filename_component(abs "${here}/${file}" ABSOLUTE)
  if(NOT abs IN_LIST ZI_EMBED_READ)
    message(FATAL_ERROR "${file} missing from the files read: ${ZI_EMBED_READ}")
  endif()
endforeach()

execute_process(COMMAND "${CMAKE_COMMAND}" -DOUT=${OUT} -DMODE=missing -P "${CMAKE_CURRENT_LIST_FILE}"
                RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE err)
if(failed EQUAL 0 OR NOT err MATCHES "nowhere.glsl")
  message(FATAL_ERROR "a missing include was not reported: ${failed} ${err}")
endif()
