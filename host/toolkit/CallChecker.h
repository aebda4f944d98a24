// One plugMain call under watch: the host's GL state is captured before and compared after, and any GL
// error the call left pending is counted and cleared. The states are compared by host::GLState's own
// equality, so whatever the host's record of state learns is checked here too.
#pragma once

#include <cstdint>

#include "host/PluginHost.h"
#include "host/toolkit/Figures.h"

namespace toolkit {

class CallChecker {
public:
    CallChecker(const host::PluginLibrary& library, Figures& figures) : library_(library), figures_(figures) {}
    kit::FFMixed call(uint32_t code, kit::FFMixed input, void* instance);

private:
    const host::PluginLibrary& library_;
    Figures& figures_;
};

}  // namespace toolkit
