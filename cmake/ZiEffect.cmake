# zi_add_effect: an FFGL plug-in binary from an effect class on the framework and its shader file.
#
#   zi_add_effect(<binary> CLASS <ns::Class> ID <4 chars> NAME "<host name>" [VERSION <major.minor>]
#                 [SHADER <file.glsl>] [SOURCES <file>...] [HEADER <path>] [LIBRARY <target>])
#   zi_add_effect(<binary> LIKE <binary made before>)
#
# <binary> is the module's name (<binary>.so, <binary>.dll). CLASS is the effect class, default
# constructible, in a namespace. ID and NAME are what the host shows: exactly four characters, at most 16;
# VERSION is the plug-in's own (1.0 when not given). SOURCES and the SHADER go into the effect's static
# library, LIBRARY (zi_<class in lower case> when not given; made here unless it exists), which tests and
# tools may link too. SHADER is embedded as `<ns>::k<Stem>` (dadiri.glsl -> dadiri::kDadiri). HEADER, the
# class's header from the repository root, defaults to the <Class>.h among the SOURCES.
# LIKE makes a second binary of an effect already made (same class, identity and library), for builds that
# differ only in what is added to them afterwards.
#
# The binary's identity and factory are a generated source with one ZI_REGISTER_EFFECT line
# (plugin/RegisterEffect.h), so no effect carries a factory file of its own and the effect's library
# registers nothing where it is linked into tests.

# zi_add_glsl_effect(<folder>): a one-file effect. The folder under effects/ holds one .glsl file whose "//@"
# annotations declare the identity, parameters, switches and memory passes (docs/effect-authors.md); the
# binary is Ziz<Folder> (effects/poster -> ZizPoster). At build time zi_effectgen reads the annotations,
# compiles every program made from the text with glslangValidator and writes the registration; a line it
# cannot read or a shader error fails the build with the effect's file and line.
#
# Every effect binary made under effects/ is listed in the global property ZI_EFFECT_BINARIES, which the
# checks (tests, fuzzing, shows) walk, so an effect joins them with nothing written outside its folder.

set(ZI_EXPORTS_MAP "${PROJECT_SOURCE_DIR}/plugin/exports.map")
set(ZI_ENTRY_SOURCE "${PROJECT_SOURCE_DIR}/plugin/Entry.cpp")

# A loadable FFGL plug-in binary: the exported entry points plus the given sources.
# Only plugMain and SetLogCallback leave the binary.
function(zi_add_plugin_module name)
  add_library(${name} MODULE ${ZI_ENTRY_SOURCE} ${ARGN})
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}"
                                            RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}")
  target_compile_options(${name} PRIVATE ${ZI_WARNINGS})
  if(WIN32)
    target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++ -Wl,--exclude-all-symbols)
  else()
    target_link_options(${name} PRIVATE -Wl,--version-script=${ZI_EXPORTS_MAP} -Wl,--exclude-libs,ALL -Wl,--no-undefined)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${ZI_EXPORTS_MAP})
  endif()
endfunction()

function(zi_add_effect binary)
  cmake_parse_arguments(E "" "CLASS;ID;NAME;VERSION;SHADER;HEADER;LIBRARY;LIKE" "SOURCES" ${ARGN})
  if(E_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zi_add_effect(${binary}): unknown arguments ${E_UNPARSED_ARGUMENTS}")
  endif()

  if(E_LIKE)
    if(NOT TARGET ${E_LIKE})
      message(FATAL_ERROR "zi_add_effect(${binary} LIKE ${E_LIKE}): no effect binary ${E_LIKE} made before")
    endif()
    foreach(key CLASS ID NAME VERSION HEADER LIBRARY)
      get_target_property(E_${key} ${E_LIKE} ZI_EFFECT_${key})
    endforeach()
  else()
    foreach(key CLASS ID NAME)
      if(NOT E_${key})
        message(FATAL_ERROR "zi_add_effect(${binary}): ${key} is missing")
      endif()
    endforeach()
    if(NOT E_VERSION)
      set(E_VERSION 1.0)
    endif()
    # What the information record holds, checked here rather than cut short in the host.
    if(NOT E_ID MATCHES "^[ -~][ -~][ -~][ -~]$")
      message(FATAL_ERROR "zi_add_effect(${binary}): ID '${E_ID}' is not four printable characters")
    endif()
    string(LENGTH "${E_NAME}" nameLength)
    if(nameLength GREATER 16 OR NOT E_NAME MATCHES "^[ -~]+$" OR E_NAME MATCHES "[\"\\\\]")
      message(FATAL_ERROR "zi_add_effect(${binary}): NAME '${E_NAME}' is not 1 to 16 printable characters "
                          "without quotes or backslashes")
    endif()
    if(NOT E_VERSION MATCHES "^[0-9]+\\.[0-9]+$")
      message(FATAL_ERROR "zi_add_effect(${binary}): VERSION '${E_VERSION}' is not major.minor")
    endif()
    # Two effects with one identifier would be one plug-in to a host.
    get_property(ids GLOBAL PROPERTY ZI_EFFECT_IDS)
    if("${E_ID}" IN_LIST ids)
      message(FATAL_ERROR "zi_add_effect(${binary}): ID '${E_ID}' is taken by another effect")
    endif()
    set_property(GLOBAL APPEND PROPERTY ZI_EFFECT_IDS "${E_ID}")
    if(NOT E_CLASS MATCHES "^(.+)::([A-Za-z_][A-Za-z0-9_]*)$")
      message(FATAL_ERROR "zi_add_effect(${binary}): CLASS '${E_CLASS}' must name its namespace (ns::Class)")
    endif()
    set(ns "${CMAKE_MATCH_1}")
    set(className "${CMAKE_MATCH_2}")

    if(NOT E_LIBRARY)
      string(TOLOWER "zi_${className}" E_LIBRARY)
    endif()
    if(NOT TARGET ${E_LIBRARY})
      add_library(${E_LIBRARY} STATIC)
      target_compile_options(${E_LIBRARY} PRIVATE ${ZI_WARNINGS})
      target_link_libraries(${E_LIBRARY} PUBLIC zi_core)
    endif()
    if(E_SOURCES)
      target_sources(${E_LIBRARY} PRIVATE ${E_SOURCES})
    endif()
    if(E_SHADER)
      zi_embed_text(${E_LIBRARY} ${ns} ${E_SHADER})
    endif()

    if(E_HEADER)
      set(header "${E_HEADER}")
    else()
      set(header "")
      foreach(src IN LISTS E_SOURCES)
        get_filename_component(srcName "${src}" NAME)
        if(srcName STREQUAL "${className}.h")
          get_filename_component(abs "${src}" ABSOLUTE)
          file(RELATIVE_PATH header "${PROJECT_SOURCE_DIR}" "${abs}")
        endif()
      endforeach()
      if(header STREQUAL "")
        message(FATAL_ERROR "zi_add_effect(${binary}): no ${className}.h among the SOURCES; name it with HEADER")
      endif()
    endif()
    set(E_HEADER "${header}")
  endif()

  string(REPLACE "." ";" version "${E_VERSION}")
  list(GET version 0 major)
  list(GET version 1 minor)
  set(registration "${CMAKE_CURRENT_BINARY_DIR}/${binary}-registration.cpp")
  file(CONFIGURE OUTPUT "${registration}" CONTENT "// Made by zi_add_effect for ${binary}; do not edit.
#include \"${E_HEADER}\"
#include \"plugin/RegisterEffect.h\"

ZI_REGISTER_EFFECT(${E_CLASS}, \"${E_ID}\", \"${E_NAME}\", ${major}, ${minor});
")
  zi_add_plugin_module(${binary} "${registration}")
  target_link_libraries(${binary} PRIVATE ${E_LIBRARY})
  if(NOT E_LIKE)
    zi_list_effect(${binary})
  endif()
  foreach(key CLASS ID NAME VERSION HEADER LIBRARY)
    set_target_properties(${binary} PROPERTIES ZI_EFFECT_${key} "${E_${key}}")
  endforeach()
endfunction()

# The effects made under effects/, for the checks.
function(zi_list_effect binary)
  string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${PROJECT_SOURCE_DIR}/effects/" at)
  if(at EQUAL 0)
    set_property(GLOBAL APPEND PROPERTY ZI_EFFECT_BINARIES ${binary})
  endif()
endfunction()

# glslangValidator checks every one-file effect's programs as it builds (Debian: glslang-tools).
find_program(ZI_GLSLANG glslangValidator)
if(NOT ZI_GLSLANG)
  message(WARNING "glslangValidator not found (Debian package glslang-tools): one-file effects are built without "
                  "their shader check")
endif()

# The generator runs on the building machine: a cross build makes a native copy of it first.
function(zi_effectgen_command outvar)
  if(CMAKE_CROSSCOMPILING)
    if(NOT TARGET zi_effectgen_native)
      include(ExternalProject)
      set(dir ${PROJECT_BINARY_DIR}/effectgen-native)
      ExternalProject_Add(zi_effectgen_native
        SOURCE_DIR ${PROJECT_SOURCE_DIR} BINARY_DIR ${dir}
        CMAKE_ARGS -DZI_EFFECTGEN_ONLY=ON -DCMAKE_BUILD_TYPE=Release
        BUILD_COMMAND ${CMAKE_COMMAND} --build ${dir} --target zi_effectgen
        BUILD_ALWAYS ON INSTALL_COMMAND "" BUILD_BYPRODUCTS ${dir}/framework/effectgen/zi_effectgen)
    endif()
    set(${outvar} ${PROJECT_BINARY_DIR}/effectgen-native/framework/effectgen/zi_effectgen PARENT_SCOPE)
    set(ZI_EFFECTGEN_TARGET zi_effectgen_native PARENT_SCOPE)
  else()
    set(${outvar} $<TARGET_FILE:zi_effectgen> PARENT_SCOPE)
    set(ZI_EFFECTGEN_TARGET zi_effectgen PARENT_SCOPE)
  endif()
endfunction()

function(zi_add_glsl_effect folder)
  get_filename_component(dir "${folder}" ABSOLUTE)
  get_filename_component(stem "${dir}" NAME)
  file(GLOB texts CONFIGURE_DEPENDS "${dir}/*.glsl")
  list(LENGTH texts count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "effects/${stem}: a one-file effect's folder holds exactly one .glsl file (found ${count})")
  endif()
  string(MAKE_C_IDENTIFIER "${stem}" id)
  string(SUBSTRING "${id}" 0 1 head)
  string(SUBSTRING "${id}" 1 -1 tail)
  string(TOUPPER "${head}" head)
  set(binary "Ziz${head}${tail}")
  file(RELATIVE_PATH shown "${PROJECT_SOURCE_DIR}" "${texts}")
  set(gen "${PROJECT_BINARY_DIR}/effects/${binary}")
  set(registration "${gen}/${binary}-registration.cpp")
  zi_effectgen_command(effectgen)
  set(check "")
  if(ZI_GLSLANG)
    set(check --glslang ${ZI_GLSLANG} --programs ${gen})
  endif()
  add_custom_command(OUTPUT "${registration}"
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}
    COMMAND ${effectgen} --effect ${texts} --binary ${binary} --out ${registration} --shown-as ${shown} ${check}
    DEPENDS ${texts} ${ZI_EFFECTGEN_TARGET}
    COMMENT "Reading and checking ${shown}" VERBATIM)
  zi_add_plugin_module(${binary} "${registration}")
  target_link_libraries(${binary} PRIVATE zi_core)
  set_target_properties(${binary} PROPERTIES ZI_EFFECT_SHADER "${texts}")
  set_property(GLOBAL APPEND PROPERTY ZI_EFFECT_BINARIES ${binary})
endfunction()
