// Library on Windows: LoadLibrary. Paths are UTF-8 and converted to UTF-16 for the wide API.
#include "host/Library.h"

#include <windows.h>

#include <cstring>

namespace host {

namespace {

std::wstring widen(const std::string& text) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return {};
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::string systemMessage(DWORD code) {
    char* buffer = nullptr;
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text = n && buffer ? std::string(buffer, n) : std::string();
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

bool isAbsolute(const std::wstring& path) {
    return (path.size() > 2 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/')) ||
           (path.size() > 1 && (path[0] == L'\\' || path[0] == L'/'));
}

}  // namespace

bool Library::open(const std::string& path) {
    close();
    error_.clear();
    path_ = path;
    const std::wstring wide = widen(path);
    if (wide.empty()) {
        error_ = "cannot load '" + path + "': empty or not UTF-8";
        return false;
    }
    // A missing dependency must fail the call, not open a message box in a headless test run.
    DWORD previousMode = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previousMode);
    // An absolute path lets the binary's own folder be searched for the DLLs it imports, as hosts do.
    const DWORD flags = isAbsolute(wide) ? LOAD_WITH_ALTERED_SEARCH_PATH : 0;
    HMODULE module = LoadLibraryExW(wide.c_str(), nullptr, flags);
    const DWORD code = module ? 0 : GetLastError();
    SetThreadErrorMode(previousMode, nullptr);
    if (!module) {
        error_ = "cannot load '" + path + "': " + systemMessage(code) + " (error " + std::to_string(code) + ")";
        return false;
    }
    handle_ = module;
    return true;
}

void Library::close() {
    if (handle_) {
        FreeLibrary(static_cast<HMODULE>(handle_));
        handle_ = nullptr;
    }
}

void* Library::symbol(const char* name) const {
    if (!handle_ || !name) return nullptr;
    const FARPROC proc = GetProcAddress(static_cast<HMODULE>(handle_), name);
    void* address = nullptr;
    static_assert(sizeof(proc) == sizeof(address), "function and data pointers differ in size");
    std::memcpy(&address, &proc, sizeof(address));
    return address;
}

}  // namespace host
