// plugMain's dispatch of FFGL function codes to plug-in objects, and the process-wide registration.
#pragma once

#include <cstdint>

#include "kit/FFGLTypes.h"
#include "kit/Plugin.h"

namespace kit {

// Allocates one plug-in object into *out; returns kFFSuccess, or kFFFail / a null object on failure.
using PluginFactory = uint32_t (*)(Plugin** out);

struct PluginIdentity {
    const char* id;    // up to 4 characters
    const char* name;  // up to 16 characters
    uint32_t type;
    uint32_t apiMajor, apiMinor;
    uint32_t pluginMajor, pluginMinor;
    PluginFactory factory;
};

// Called from a static initialiser of the plug-in binary, before the host's first call.
void registerPlugin(const PluginIdentity& identity);
// The registered record, or null.
const PluginRecord* registeredRecord();

FFMixed dispatch(uint32_t code, FFMixed input, void* instance);
void setLogCallback(void (*callback)(char*));

}  // namespace kit
