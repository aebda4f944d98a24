#include "platform/Platform.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>

namespace platform {

namespace {
using GetContextFn = void* (*)();

// Resolved once: GLX first (what hosts on X11 use), then EGL.
GetContextFn resolveContextGetter(const char* symbol) {
    void* fn = dlsym(RTLD_DEFAULT, symbol);
    if (!fn) {
        static const char* const libs[] = {"libGLX.so.0", "libGL.so.1", "libEGL.so.1"};
        for (const char* lib : libs) {
            if (void* handle = dlopen(lib, RTLD_LAZY | RTLD_NOLOAD)) {
                fn = dlsym(handle, symbol);
                dlclose(handle);
                if (fn) break;
            }
        }
    }
    return reinterpret_cast<GetContextFn>(fn);
}
}  // namespace

uintptr_t currentGLContextKey() {
    static const GetContextFn glx = resolveContextGetter("glXGetCurrentContext");
    static const GetContextFn egl = resolveContextGetter("eglGetCurrentContext");
    if (glx) {
        if (void* ctx = glx()) return reinterpret_cast<uintptr_t>(ctx);
    }
    if (egl) {
        if (void* ctx = egl()) return reinterpret_cast<uintptr_t>(ctx);
    }
    return 0;
}

void debuggerOutput(const char*) {}

int64_t realtimeNanoseconds() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
}

bool envPresent(const char* name) { return name && std::getenv(name) != nullptr; }

}  // namespace platform
