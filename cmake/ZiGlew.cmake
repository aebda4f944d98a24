# zi_glew: the GL loader every target links (plug-ins, our host, tools, tests).
#
# The plug-ins carry GLEW inside themselves: a static GLEW built from Debian's glew source package by
# scripts/build-glew.sh (Linux: PIC, GLX, hidden symbols; Windows: glew32s with mingw-w64), passed as
# GLEW_INCLUDE_DIR and GLEW_STATIC_LIBRARY. On Linux the build folder's deps/ (scripts/build-glew.sh linux
# <build>/deps) is picked up by itself. Without it a Linux build falls back to the system's shared
# libGLEW, and the plug-in then needs libGLEW.so at run time (the PluginDependencies test fails).
if(WIN32)
  find_path(GLEW_INCLUDE_DIR GL/glew.h REQUIRED)
  find_library(GLEW_STATIC_LIBRARY NAMES glew32s libglew32s REQUIRED)
elseif(NOT GLEW_STATIC_LIBRARY AND EXISTS "${PROJECT_BINARY_DIR}/deps/lib/libGLEW.a"
       AND EXISTS "${PROJECT_BINARY_DIR}/deps/include/GL/glew.h")
  set(GLEW_STATIC_LIBRARY "${PROJECT_BINARY_DIR}/deps/lib/libGLEW.a" CACHE FILEPATH "static GLEW from scripts/build-glew.sh")
  set(GLEW_INCLUDE_DIR "${PROJECT_BINARY_DIR}/deps/include" CACHE PATH "GLEW headers" FORCE)
endif()

add_library(zi_glew INTERFACE)
if(GLEW_STATIC_LIBRARY)
  if(NOT EXISTS "${GLEW_INCLUDE_DIR}/GL/glew.h")
    message(FATAL_ERROR "GLEW_STATIC_LIBRARY is set but GLEW_INCLUDE_DIR (${GLEW_INCLUDE_DIR}) has no GL/glew.h")
  endif()
  message(STATUS "GLEW: static, built in (${GLEW_STATIC_LIBRARY})")
  # The headers before any system GL headers, so the GLEW version matches the library.
  target_include_directories(zi_glew BEFORE INTERFACE ${GLEW_INCLUDE_DIR})
  target_compile_definitions(zi_glew INTERFACE GLEW_STATIC)
  target_link_libraries(zi_glew INTERFACE ${GLEW_STATIC_LIBRARY} OpenGL::GL ${CMAKE_DL_LIBS})
else()
  message(WARNING "GLEW: the system's shared libGLEW: the Linux plug-in will need libGLEW.so at run time. "
                  "For a self-contained plug-in run `bash scripts/build-glew.sh linux ${PROJECT_BINARY_DIR}/deps` "
                  "and configure again (or pass -DGLEW_STATIC_LIBRARY=... -DGLEW_INCLUDE_DIR=...).")
  find_package(GLEW REQUIRED)
  target_link_libraries(zi_glew INTERFACE GLEW::GLEW OpenGL::GL ${CMAKE_DL_LIBS})
endif()
