// A loaded dynamic library: the plug-in binary under test. One small source per OS implements it
// (LibraryPosix.cpp: dlopen; a LoadLibrary version goes beside it for Windows).
#pragma once

#include <string>

namespace host {

class Library {
public:
    Library() = default;
    ~Library() { close(); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    Library(Library&& other) noexcept;
    Library& operator=(Library&& other) noexcept;

    // Loads the binary with all its symbols resolved now; false with error() set on failure.
    bool open(const std::string& path);
    // Drops our reference; the system unloads the binary when nobody else holds it.
    void close();
    bool isOpen() const { return handle_ != nullptr; }

    // Address of an exported symbol, or null.
    void* symbol(const char* name) const;

    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }

private:
    void* handle_ = nullptr;
    std::string path_;
    std::string error_;
};

}  // namespace host
