#include "platform/Platform.h"

#include <windows.h>

namespace platform {

uintptr_t currentGLContextKey() { return reinterpret_cast<uintptr_t>(wglGetCurrentContext()); }

void debuggerOutput(const char* text) {
    if (text) OutputDebugStringA(text);
}

int64_t realtimeNanoseconds() {
    // FILETIME counts 100 ns ticks since 1601-01-01 UTC; the precise variant has sub-microsecond resolution.
    constexpr int64_t kTicksFrom1601To1970 = 116444736000000000LL;
    FILETIME ft;
    GetSystemTimePreciseAsFileTime(&ft);
    const int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    return (ticks - kTicksFrom1601To1970) * 100;
}

bool envPresent(const char* name) {
    if (!name || !*name) return false;
    // The process environment block, so variables a host sets after start-up count too. An existing
    // variable, even an empty one, needs at least one byte for its terminator.
    return GetEnvironmentVariableA(name, nullptr, 0) > 0;
}

}  // namespace platform
