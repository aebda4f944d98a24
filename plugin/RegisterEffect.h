// The identity and factory of a plug-in binary, registered when the library is loaded. zi_add_effect
// writes the one line each binary needs:
//   ZI_REGISTER_EFFECT(dadiri::Dadiri, "VUVA", "Viz Dadiri", 1, 0);
#pragma once

#include <cstdint>
#include <new>

#include "kit/Dispatch.h"

namespace plugin {

// Effects are default constructible; their constructors make no GL call.
template <class EffectClass>
uint32_t createEffect(kit::Plugin** out) {
    if (!out) return kit::kFFFail;
    *out = new (std::nothrow) EffectClass();
    return *out ? kit::kFFSuccess : kit::kFFFail;
}

struct EffectRegistration {
    EffectRegistration(const char* id, const char* name, uint32_t major, uint32_t minor, kit::PluginFactory factory) {
        kit::registerPlugin({id, name, kit::kPluginTypeEffect, 2, 1, major, minor, factory});
    }
};

}  // namespace plugin

// FFGL API 2.1, an effect; the record is complete before the host's first call.
#define ZI_REGISTER_EFFECT(EffectClass, id, name, major, minor) \
    static const plugin::EffectRegistration kZiEffectRegistration(id, name, major, minor, &plugin::createEffect<EffectClass>)
