// One smoke run of a plug-in binary through our host: identity, parameters, one instance driven for a
// few frames of the synthetic input at fixed host times, host GL state and object counts checked around
// every call that may touch GL, and the last frame written to a file.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace smoke {

struct SmokeOptions {
    std::string pluginPath;
    std::string outputPath;
    uint32_t width = 320;
    uint32_t height = 180;
    uint32_t frames = 10;
};

// Prints one line per check to `log`; true when every check passed and the picture was written.
bool runSmoke(const SmokeOptions& options, std::ostream& log);

}  // namespace smoke
