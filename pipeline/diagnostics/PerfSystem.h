// Where the performance log meets the system: its clock, the switch variable, the candidate folders,
// files, the local time and the plug-in's name. The process uses this class as it is; tests derive from
// it to give their own clock, environment and folders.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace diagnostics {

constexpr const char* kProductFolder = "ZevER";
constexpr size_t kNameBytes = 16;  // the name field of the plug-in information record

class PerfSystem {
public:
    virtual ~PerfSystem() = default;

    // Monotonic seconds.
    virtual double now();
    // Whether FX_PERF exists, whatever its value.
    virtual bool perfVariable();
    // The product folders to look in, in order, each ending in the path separator; built afresh.
    virtual std::vector<std::string> candidateFolders();
    virtual bool fileExists(const std::string& path);
    // Appends to the file, never creating its folder; null on failure.
    virtual std::FILE* openForAppend(const std::string& path);
    // "YYYY-MM-DD HH:MM:SS" of the local time.
    virtual void localTime(char* out, size_t size);
    // The name field of the registered plug-in information record, terminated after 16 bytes; empty when
    // nothing is registered.
    virtual void pluginName(char (&out)[kNameBytes + 1]);
};

PerfSystem& realPerfSystem();

}  // namespace diagnostics
