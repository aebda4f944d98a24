// zi_platform_check: checks the platform layer on the system it runs on (Windows under wine, or Linux):
// GL context keys, the wall clock and environment presence. Exits non-zero when a check fails.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

#include "host/GLContext.h"
#include "platform/Platform.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

int gFailures = 0;

void check(bool ok, const std::string& what, const std::string& detail = std::string()) {
    std::cout << (ok ? "ok   " : "FAIL ") << what << (ok || detail.empty() ? "" : ": " + detail) << "\n";
    if (!ok) ++gFailures;
}

// value nullptr removes the variable; "" sets it present and empty.
void setEnv(const char* name, const char* value) {
#if defined(_WIN32)
    // The process environment block: _putenv_s would remove a variable given an empty value.
    SetEnvironmentVariableA(name, value);
#else
    if (value) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
#endif
}

void checkContextKeys() {
    check(platform::currentGLContextKey() == 0, "no context current: key 0");
    host::GLContext a, b;
    if (!a.create(4, 1) || !b.create(4, 1)) {
        check(false, "two GL 4.1 core contexts");
        return;
    }
    const uintptr_t keyB = platform::currentGLContextKey();
    a.makeCurrent();
    const uintptr_t keyA = platform::currentGLContextKey();
    b.makeCurrent();
    const uintptr_t keyBAgain = platform::currentGLContextKey();
    check(keyA != 0 && keyB != 0, "a current context has a non-zero key");
    check(keyA != keyB, "two contexts have different keys");
    check(keyB == keyBAgain, "a context keeps its key");
    b.destroy();
    a.destroy();
    check(platform::currentGLContextKey() == 0, "after the contexts are gone: key 0");
}

void checkClock() {
    using namespace std::chrono;
    const int64_t ours = platform::realtimeNanoseconds();
    const int64_t system = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    check(std::llabs(ours - system) < 2'000'000'000LL, "wall clock agrees with the system clock within 2 s",
          std::to_string(ours) + " vs " + std::to_string(system));
    // Smallest step seen between consecutive distinct readings; a 15.6 ms tick clock would show here.
    int64_t smallest = INT64_MAX, previous = platform::realtimeNanoseconds();
    for (int i = 0; i < 200000 && smallest > 1000; ++i) {
        const int64_t now = platform::realtimeNanoseconds();
        if (now > previous && now - previous < smallest) smallest = now - previous;
        previous = now;
    }
    check(smallest <= 100'000, "wall clock resolution at least 0.1 ms", std::to_string(smallest) + " ns steps");
}

void checkEnv() {
    const char* name = "ZI_PLATFORM_CHECK_VARIABLE";
    struct Case {
        const char* value;
        bool present;
    };
    const Case cases[] = {{nullptr, false}, {"1", true}, {"0", true}, {"", true}, {nullptr, false}};
    for (const Case& c : cases) {
        setEnv(name, c.value);
        const std::string label = c.value ? "\"" + std::string(c.value) + "\"" : std::string("unset");
        check(platform::envPresent(name) == c.present, "envPresent with the variable " + label);
    }
    check(!platform::envPresent(nullptr) && !platform::envPresent(""), "envPresent of no name is false");
}

}  // namespace

int main() {
    checkContextKeys();
    checkClock();
    checkEnv();
    platform::debuggerOutput(nullptr);
    platform::debuggerOutput("zi_platform_check: debugger output\n");
    std::cout << (gFailures == 0 ? "platform: all checks passed\n"
                                 : "platform: " + std::to_string(gFailures) + " checks failed\n");
    return gFailures == 0 ? 0 : 1;
}
