// What differs per operating system, behind one header. No GL state is touched here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// Identifies the GL context current on this thread (0 when none): WGL on Windows, GLX or EGL on Linux.
uintptr_t currentGLContextKey();

// Writes text to the debugger output where the system has one (Windows), nowhere otherwise.
void debuggerOutput(const char* text);

// Wall-clock time in nanoseconds since the epoch, at least microsecond resolution.
int64_t realtimeNanoseconds();

// Seconds of a monotonic clock: never goes back, unaffected by changes of the wall clock, nanosecond
// resolution (microseconds or better where the system gives less). Its zero is arbitrary.
double monotonicSeconds();

// Local wall-clock time as "YYYY-MM-DD HH:MM:SS" into out (at least 20 bytes); empty on failure.
void localTimeText(char* out, size_t size);

// True when the environment variable exists, whatever its value.
bool envPresent(const char* name);

// The variable's value as UTF-8 bytes; false (and out emptied) when it does not exist.
bool envValue(const char* name, std::string& out);

// The folders a user may keep the product's files in, most specific first, each ending in the path
// separator: on Windows the shell's documents folder, then %OneDrive%, %USERPROFILE% and %PUBLIC%
// followed by \Documents, each + "\<product>\"; on Linux the documents folder of the user's dirs file
// (XDG_DOCUMENTS_DIR), then $HOME/Documents, each + "/<product>/". Built from the environment at each
// call (the Windows shell is asked once per process); empty when nothing is known.
std::vector<std::string> productFolderCandidates(const char* product);

// Paths are bytes: UTF-8 (or, on Windows, the ANSI code page when they are not valid UTF-8).
// True when the file's status can be read.
bool fileExists(const std::string& path);
// Opens an existing or new file for appending bytes as they are (no newline translation); the folder is
// never created. Null on failure; the caller closes it.
std::FILE* openForAppend(const std::string& path);

#if defined(_WIN32)
// UTF-16 form of a path's bytes: as UTF-8, invalid sequences rejected, else from the ANSI code page.
std::wstring widePath(const std::string& bytes);
#else
// Linux: the documents folder named by a user-dirs.dirs text (XDG_DOCUMENTS_DIR="$HOME/..." or an
// absolute path), without a trailing slash; empty when the text names none or names the home folder
// itself (which the format uses for "disabled").
std::string documentsFolderFromUserDirs(const std::string& text, const std::string& home);
#endif

}  // namespace platform
