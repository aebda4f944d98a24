// zi_platform_check: checks the platform layer on the system it runs on (Windows under wine, or Linux):
// GL context keys, the clocks, environment presence and values, product folders and paths with non-ASCII
// characters. Exits non-zero when a check fails.
#include <chrono>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "host/GLContext.h"
#include "platform/Platform.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// Count of failed checks; main turns any non-zero count into exit status 1.
int gFailures = 0;

// Prints every check, passing or not; the detail is appended only to a failure.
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

// Needs no context current on entry. keyB is read straight after b.create, so the check relies on
// create leaving the new context current. The two makeCurrent calls then show that the key follows
// the context, and destroying both must leave key 0.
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
    // Both readings count nanoseconds since the system clock's epoch. The 2 s margin only absorbs
    // the gap between the two calls and small offsets.
    const int64_t ours = platform::realtimeNanoseconds();
    const int64_t system = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
    check(std::llabs(ours - system) < 2'000'000'000LL, "wall clock agrees with the system clock within 2 s",
          std::to_string(ours) + " vs " + std::to_string(system));
    // Smallest step seen between consecutive distinct readings; a 15.6 ms tick clock would show here.
    int64_t smallest = INT64_MAX, previous = platform::realtimeNanoseconds();
    // Stops after 200000 readings, or once a step of 1000 ns or less is seen. Only forward steps
    // count, so runs of equal readings are ignored. A clock that ticks every 15.6 ms never gets
    // under 100000 ns and fails.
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
    // Starts and ends unset. "0" and "" are included to show that presence does not depend on the
    // value: an empty value must still count as present.
    const Case cases[] = {{nullptr, false}, {"1", true}, {"0", true}, {"", true}, {nullptr, false}};
    for (const Case& c : cases) {
        setEnv(name, c.value);
        const std::string label = c.value ? "\"" + std::string(c.value) + "\"" : std::string("unset");
        check(platform::envPresent(name) == c.present, "envPresent with the variable " + label);
    }
    // Both a null name and an empty name must report absent rather than match some variable.
    check(!platform::envPresent(nullptr) && !platform::envPresent(""), "envPresent of no name is false");
}

void checkMonotonicClock() {
    double previous = platform::monotonicSeconds();
    const double start = previous;
    bool backwards = false;
    const int64_t wallStart = platform::realtimeNanoseconds();
    // Spins on the wall clock for 20 ms while sampling the monotonic clock. The elapsed monotonic
    // time must fall between 15 ms and 1 s, so a reading in the wrong unit fails.
    while (platform::realtimeNanoseconds() - wallStart < 20'000'000) {
        const double now = platform::monotonicSeconds();
        backwards = backwards || now < previous;
        previous = now;
    }
    check(!backwards, "monotonic clock never goes back");
    check(previous - start > 0.015 && previous - start < 1.0, "monotonic clock follows 20 ms of wall clock",
          std::to_string(previous - start) + " s");
    char text[32];
    platform::localTimeText(text, sizeof text);
    // Expects the 19-character YYYY-MM-DD HH:MM:SS layout, probed at the first dash, the space and
    // the first colon.
    check(std::strlen(text) == 19 && text[4] == '-' && text[10] == ' ' && text[13] == ':', "local time text",
          text);
}

// Product folders from the environment, in order; an empty variable names no folder.
void checkProductFolders() {
#if defined(_WIN32)
    // OneDrive and USERPROFILE each give one candidate, and PUBLIC, present but empty, must give
    // none. The list must therefore hold exactly three entries. The first comes from the shell, so
    // only its ZevER ending is checked.
    setEnv("OneDrive", "C:\\Cloud");
    setEnv("USERPROFILE", "C:\\Users\\vj");
    setEnv("PUBLIC", "");
    std::vector<std::string> list = platform::productFolderCandidates("ZevER");
    const std::vector<std::string> tail = {"C:\\Cloud\\Documents\\ZevER\\", "C:\\Users\\vj\\Documents\\ZevER\\"};
    // The size guard keeps the seven-character compare inside the string.
    const bool shellFirst = list.size() == 3 && list[0].size() > 7 && list[0].compare(list[0].size() - 7, 7, "\\ZevER\\") == 0;
    check(shellFirst && std::vector<std::string>(list.begin() + 1, list.end()) == tail,
          "candidates: the shell's documents folder, then OneDrive and USERPROFILE + \\Documents\\ZevER\\",
          std::to_string(list.size()) + " entries" + (list.empty() ? "" : ", first " + list[0]));
    check(platform::widePath("") == L"", "wide path of nothing is empty");
    check(platform::widePath("C:\\Pr\xC3\xBC\xD0\x96\xE6\x97\xA5") == L"C:\\Pr\u00FC\u0416\u65E5", "UTF-8 path to UTF-16");
    // Not UTF-8: the ANSI code page gives one unit per byte.
    check(platform::widePath("C:\\caf\xE9").size() == 7, "a non-UTF-8 path is read in the ANSI code page");
#else
    // With XDG_CONFIG_HOME unset, HOME alone decides. The list must be exactly one entry ending in
    // a slash.
    setEnv("XDG_CONFIG_HOME", nullptr);
    setEnv("HOME", "/home/vj");
    const std::vector<std::string> list = platform::productFolderCandidates("ZevER");
    check(list == std::vector<std::string>{"/home/vj/Documents/ZevER/"}, "candidates: $HOME/Documents/ZevER/",
          list.empty() ? "none" : list[0]);
#endif
}

// A file in a folder with non-ASCII characters: found and appended to through its UTF-8 path.
void checkFiles() {
    namespace fs = std::filesystem;
    // The temp path goes through u8string and gets a UTF-8 suffix, so the whole folder name
    // reaches the platform calls as UTF-8.
    const std::string folder = (fs::temp_directory_path() / "zi-platform-check").u8string() + "/Pr\xC3\xBC\xD0\x96\xE6\x97\xA5";
    std::error_code ec;
    fs::remove_all(fs::u8path(folder), ec);
    const std::string file = folder + "/perf.log";
    // The folder was just removed, so opening must fail without creating the folder as a side
    // effect.
    check(platform::openForAppend(file) == nullptr && !fs::exists(fs::u8path(folder)),
          "appending into a missing folder fails and creates nothing");
    fs::create_directories(fs::u8path(folder), ec);
    // Two separate appends of five bytes each. A 10-byte file shows that the second open appended
    // instead of truncating and that no newline translation added bytes.
    for (int i = 0; i < 2; ++i) {
        if (std::FILE* f = platform::openForAppend(file)) {
            std::fputs("line\n", f);
            std::fclose(f);
        }
    }
    check(platform::fileExists(file) && fs::file_size(fs::u8path(file), ec) == 10,
          "a non-ASCII path is found and appended to, bytes as they are");
    // Removes the parent zi-platform-check folder too, so nothing is left in the temp folder.
    fs::remove_all(fs::u8path(folder).parent_path(), ec);
}

}  // namespace

int main() {
    checkContextKeys();
    checkClock();
    checkEnv();
    checkMonotonicClock();
    checkProductFolders();
    checkFiles();
    // Passes a null message first; the only outcome exercised is that both calls return.
    platform::debuggerOutput(nullptr);
    platform::debuggerOutput("zi_platform_check: debugger output\n");
    std::cout << (gFailures == 0 ? "platform: all checks passed\n"
                                 : "platform: " + std::to_string(gFailures) + " checks failed\n");
    return gFailures == 0 ? 0 : 1;
}
