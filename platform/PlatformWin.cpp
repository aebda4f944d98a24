#include "platform/Platform.h"

#include <windows.h>

#include <sys/stat.h>
#include <time.h>
#include <wchar.h>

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

double monotonicSeconds() {
    // The performance counter's frequency is fixed at boot; split the division so large counts keep
    // their nanoseconds.
    static const int64_t frequency = [] {
        LARGE_INTEGER f;
        return QueryPerformanceFrequency(&f) && f.QuadPart > 0 ? static_cast<int64_t>(f.QuadPart) : int64_t{1};
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    const int64_t count = static_cast<int64_t>(c.QuadPart);
    return static_cast<double>(count / frequency) + static_cast<double>(count % frequency) / static_cast<double>(frequency);
}

void localTimeText(char* out, size_t size) {
    if (!out || size == 0) return;
    out[0] = '\0';
    const __time64_t now = _time64(nullptr);
    struct tm local{};
    if (_localtime64_s(&local, &now) != 0 || strftime(out, size, "%Y-%m-%d %H:%M:%S", &local) == 0) out[0] = '\0';
}

bool envPresent(const char* name) {
    if (!name || !*name) return false;
    // The process environment block, so variables a host sets after start-up count too. An existing
    // variable, even an empty one, needs at least one byte for its terminator.
    return GetEnvironmentVariableA(name, nullptr, 0) > 0;
}

namespace {

std::string utf8FromWide(const wchar_t* text, int length) {
    if (!text || length <= 0) return std::string();
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return std::string();
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, &out[0], bytes, nullptr, nullptr);
    return out;
}

// The user's documents folder from the shell, asked once per process whatever the answer; shell32 is
// loaded at run time so the DLL imports nothing a host might not have loaded.
const std::string& shellDocumentsFolder() {
    static const std::string folder = [] {
        using GetFolderPathW = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);
        constexpr int kCsidlPersonal = 5;  // the user's documents
        HMODULE shell = LoadLibraryA("shell32.dll");
        if (!shell) return std::string();
        const auto fn = reinterpret_cast<GetFolderPathW>(reinterpret_cast<void*>(GetProcAddress(shell, "SHGetFolderPathW")));
        wchar_t path[MAX_PATH] = {};
        std::string result;
        if (fn && fn(nullptr, kCsidlPersonal, nullptr, 0, path) == 0) result = utf8FromWide(path, static_cast<int>(wcslen(path)));
        return result;  // shell32 stays loaded: the host has it loaded anyway
    }();
    return folder;
}

}  // namespace

bool envValue(const char* name, std::string& out) {
    out.clear();
    if (!name || !*name) return false;
    const int nameLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0);
    if (nameLength <= 0) return false;
    std::wstring wideName(static_cast<size_t>(nameLength), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, &wideName[0], nameLength);
    // The process environment block in UTF-16, so a user name outside the ANSI code page survives.
    SetLastError(ERROR_SUCCESS);
    const DWORD needed = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (needed == 0) return false;  // an existing variable, even an empty one, needs room for its terminator
    std::wstring value(needed, L'\0');
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), &value[0], needed);
    if (length >= needed) return false;  // changed between the calls
    out = utf8FromWide(value.c_str(), static_cast<int>(length));
    return true;
}

std::wstring widePath(const std::string& bytes) {
    if (bytes.empty()) return std::wstring();
    const int length = static_cast<int>(bytes.size());
    for (const UINT page : {static_cast<UINT>(CP_UTF8), static_cast<UINT>(CP_ACP)}) {
        const DWORD flags = page == CP_UTF8 ? MB_ERR_INVALID_CHARS : 0;
        const int units = MultiByteToWideChar(page, flags, bytes.data(), length, nullptr, 0);
        if (units <= 0) continue;
        std::wstring out(static_cast<size_t>(units), L'\0');
        if (MultiByteToWideChar(page, flags, bytes.data(), length, &out[0], units) == units) return out;
    }
    return std::wstring();
}

std::vector<std::string> productFolderCandidates(const char* product) {
    std::vector<std::string> out;
    if (!product || !*product) return out;
    const std::string tail = std::string("\\") + product + "\\";
    const std::string& shell = shellDocumentsFolder();
    if (!shell.empty()) out.push_back(shell + tail);
    std::string value;
    for (const char* name : {"OneDrive", "USERPROFILE", "PUBLIC"})
        // An empty value would name a folder at the root of the current drive.
        if (envValue(name, value) && !value.empty()) out.push_back(value + "\\Documents" + tail);
    return out;
}

bool fileExists(const std::string& path) {
    const std::wstring wide = widePath(path);
    struct _stat64 st;
    return !wide.empty() && _wstat64(wide.c_str(), &st) == 0;
}

std::FILE* openForAppend(const std::string& path) {
    const std::wstring wide = widePath(path);
    return wide.empty() ? nullptr : _wfopen(wide.c_str(), L"ab");
}

}  // namespace platform
