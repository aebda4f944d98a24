// What differs per operating system, behind one header. No GL state is touched here.
#pragma once

#include <cstdint>

namespace platform {

// Identifies the GL context current on this thread (0 when none): WGL on Windows, GLX or EGL on Linux.
uintptr_t currentGLContextKey();

// Writes text to the debugger output where the system has one (Windows), nowhere otherwise.
void debuggerOutput(const char* text);

// Wall-clock time in nanoseconds since the epoch, at least microsecond resolution.
int64_t realtimeNanoseconds();

// True when the environment variable exists, whatever its value.
bool envPresent(const char* name);

}  // namespace platform
