// How the frame sequence reaches the effect it runs: the host's values and parameters, the effect's source
// and quad, and the three extension points around the effect pass. Nothing else of the effect.
#pragma once

#include <string>

#include "kit/FrameBindings.h"
#include "kit/Plugin.h"
#include "kit/ScreenQuad.h"

namespace pipeline {

class EffectPort {
public:
    // Parameters, host time, bar phase and viewport of the instance.
    virtual const kit::Plugin& plugin() const = 0;
    // The effect program's fragment source, as the effect set-up assembled it for the kit.
    virtual const std::string& effectSource() const = 0;
    virtual const kit::ScreenQuad& screenQuad() const = 0;

    // The extension points around the effect pass. Each answers whether the effect has a hook of its own
    // there: only then may GL state the frame keeps a record of have changed, and the frame puts it back.
    // The hook binds its textures through the frame's bindings record.
    virtual bool afterFieldsHook(kit::FrameBindings& bindings) = 0;
    virtual bool beforeDrawHook(kit::FrameBindings& bindings) = 0;
    virtual bool afterDrawHook(kit::FrameBindings& bindings) = 0;
    // Unbinds the textures the effect's hooks bound through the framework; false when there were none.
    virtual bool unbindHookTextures(kit::FrameBindings& bindings) = 0;

protected:
    ~EffectPort() = default;
};

}  // namespace pipeline
