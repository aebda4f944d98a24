/*
 * Linux versions of the platform functions. GL context lookup uses GLX and EGL getters that are
 * resolved at run time on the first call and kept in function-local statics. The clocks come from
 * std::chrono, and environment reads go through getenv. The product-folder search reads
 * user-dirs.dirs under the config folder, parses it with documentsFolderFromUserDirs, and then
 * adds $HOME/Documents.
 */
#include "platform/Platform.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace platform {

namespace {
using GetContextFn = void* (*)();

// Resolved once: GLX first (what hosts on X11 use), then EGL.
GetContextFn resolveContextGetter(const char* symbol) {
    // RTLD_DEFAULT finds the symbol in any object already loaded. Failing that, each library is
    // tried with RTLD_NOLOAD, which gives a handle only when the library is already loaded, so
    // nothing new is loaded into the host.
    void* fn = dlsym(RTLD_DEFAULT, symbol);
    if (!fn) {
        static const char* const libs[] = {"libGLX.so.0", "libGL.so.1", "libEGL.so.1"};
        for (const char* lib : libs) {
            if (void* handle = dlopen(lib, RTLD_LAZY | RTLD_NOLOAD)) {
                fn = dlsym(handle, symbol);
                // RTLD_NOLOAD added one reference, so dlclose drops only that one; the library was
                // loaded before and stays mapped.
                dlclose(handle);
                if (fn) break;
            }
        }
    }
    return reinterpret_cast<GetContextFn>(fn);
}
}  // namespace

uintptr_t currentGLContextKey() {
    // Both getters are resolved once, on the first call. When GLX is present but has no current
    // context, EGL is still asked, so an EGL host in a process that also loaded libGLX gets its
    // context.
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

double monotonicSeconds() {
    using namespace std::chrono;
    return static_cast<double>(duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count()) / 1e9;
}

void localTimeText(char* out, size_t size) {
    if (!out || size == 0) return;
    out[0] = '\0';
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // strftime returns 0 when the text and its terminator do not fit, for example when size is
    // under 20; out is then reset to empty.
    if (!localtime_r(&now, &local) || std::strftime(out, size, "%Y-%m-%d %H:%M:%S", &local) == 0) out[0] = '\0';
}

bool envPresent(const char* name) { return name && std::getenv(name) != nullptr; }

bool envValue(const char* name, std::string& out) {
    const char* v = name ? std::getenv(name) : nullptr;
    if (!v) {
        out.clear();
        return false;
    }
    out = v;
    return true;
}

std::string documentsFolderFromUserDirs(const std::string& text, const std::string& home) {
    std::istringstream lines(text);
    std::string line, found;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(lines, line)) {
        // Leading spaces and tabs are allowed. The key must be followed directly by '=', and
        // comment lines and other keys are skipped.
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        // The value is double-quoted; \" and \\ stand for themselves. The last assignment wins, as in a shell.
        size_t i = start + key.size();
        if (i >= line.size() || line[i] != '"') continue;
        std::string value;
        bool closed = false;
        for (++i; i < line.size(); ++i) {
            // A backslash at the very end of the line has no following character and is kept as it
            // is by the last branch.
            if (line[i] == '\\' && i + 1 < line.size()) {
                value += line[++i];
            } else if (line[i] == '"') {
                closed = true;
                break;
            } else {
                value += line[i];
            }
        }
        // An unterminated value is ignored, and any earlier match stays in found.
        if (!closed) continue;
        // "$HOME" must stand alone or be followed by '/'. "$HOMEX" fails here and then fails the
        // absolute-path test. With home "/home/a", "$HOME/Docs" becomes "/home/a/Docs".
        if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
            // Without a home folder, a $HOME value cannot be resolved, so the line is skipped.
            if (home.empty()) continue;
            value = home + value.substr(5);
        } else if (value.empty() || value[0] != '/') {
            continue;  // only $HOME-relative and absolute paths are valid
        }
        found = value;
    }
    while (found.size() > 1 && found.back() == '/') found.pop_back();
    std::string homeTrimmed = home;
    while (homeTrimmed.size() > 1 && homeTrimmed.back() == '/') homeTrimmed.pop_back();
    // Both sides are compared without trailing slashes, so "$HOME" and "$HOME/" both give the
    // empty result.
    if (found == homeTrimmed) return std::string();
    return found;
}

std::vector<std::string> productFolderCandidates(const char* product) {
    std::vector<std::string> out;
    if (!product || !*product) return out;
    std::string home, configHome;
    envValue("HOME", home);
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    // XDG_CONFIG_HOME counts only when it is absolute; otherwise $HOME/.config is used, or nothing
    // when there is no home.
    if (!envValue("XDG_CONFIG_HOME", configHome) || configHome.empty() || configHome[0] != '/')
        configHome = home.empty() ? std::string() : home + "/.config";
    const auto add = [&](const std::string& folder) {
        if (folder.empty()) return;
        std::string candidate = folder + "/" + product + "/";
        // This removes the duplicate when the user-dirs folder is itself $HOME/Documents.
        for (const std::string& existing : out)
            if (existing == candidate) return;
        out.push_back(std::move(candidate));
    };
    if (!configHome.empty()) {
        std::ifstream file(configHome + "/user-dirs.dirs");
        if (file) {
            std::stringstream text;
            text << file.rdbuf();
            add(documentsFolderFromUserDirs(text.str(), home));
        }
    }
    // A home of "/" gives "/Documents" instead of "//Documents".
    if (!home.empty()) add((home == "/" ? std::string() : home) + "/Documents");
    return out;
}

bool fileExists(const std::string& path) {
    struct stat st;
    // A directory counts too, since stat succeeds for any existing path it can reach.
    return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

std::FILE* openForAppend(const std::string& path) { return path.empty() ? nullptr : std::fopen(path.c_str(), "ab"); }

}  // namespace platform
