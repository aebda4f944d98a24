/*
 * Forwards each hook of the performance log to the platform layer, and reads the plug-in name from
 * the registered record.
 */
#include "pipeline/diagnostics/PerfSystem.h"

#include <cstring>

#include "kit/Dispatch.h"
#include "platform/Platform.h"

namespace diagnostics {

double PerfSystem::now() { return platform::monotonicSeconds(); }

bool PerfSystem::perfVariable() { return platform::envPresent("FX_PERF"); }

std::vector<std::string> PerfSystem::candidateFolders() { return platform::productFolderCandidates(kProductFolder); }

bool PerfSystem::fileExists(const std::string& path) { return platform::fileExists(path); }

std::FILE* PerfSystem::openForAppend(const std::string& path) { return platform::openForAppend(path); }

void PerfSystem::localTime(char* out, size_t size) { platform::localTimeText(out, size); }

void PerfSystem::pluginName(char (&out)[kNameBytes + 1]) {
    // Zeroing all 17 bytes first leaves a terminator after a 16-byte copy, and an empty name when
    // nothing is registered.
    std::memset(out, 0, sizeof out);
    if (const kit::PluginRecord* record = kit::registeredRecord())
        std::memcpy(out, record->info.PluginName, kNameBytes);
}

PerfSystem& realPerfSystem() {
    static PerfSystem system;
    return system;
}

}  // namespace diagnostics
