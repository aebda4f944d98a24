// Identity and factory of the shipped plug-in, registered when the library is loaded.
#include <new>

#include "effects/dadiri/Dadiri.h"
#include "kit/Dispatch.h"

namespace {

uint32_t createDadiri(kit::Plugin** out) {
    if (!out) return kit::kFFFail;
    *out = new (std::nothrow) dadiri::Dadiri();
    return *out ? kit::kFFSuccess : kit::kFFFail;
}

const bool kRegistered = [] {
    kit::registerPlugin({"VUVA", "Viz Dadiri", kit::kPluginTypeEffect, 2, 1, 1, 0, &createDadiri});
    return true;
}();

}  // namespace
