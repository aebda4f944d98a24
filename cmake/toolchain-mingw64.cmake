# Cross build for 64-bit Windows with Debian's mingw-w64 compilers (posix thread model, so
# std::thread and std::call_once work).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZI_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZI_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZI_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZI_MINGW_TRIPLE}-windres)

# Look for libraries and headers only in the mingw sysroot and in the prefixes the caller names
# (e.g. -DCMAKE_PREFIX_PATH=<build>/deps for the static GLEW), never in the Linux system.
set(CMAKE_FIND_ROOT_PATH /usr/${ZI_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows programs built here run under wine in our tests.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
