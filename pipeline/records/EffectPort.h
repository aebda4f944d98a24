// How the frame sequence reaches the effect it runs: the host's values and parameters, the sources of the
// programs made from its text with the names of its declared uniforms, its quad, and the three extension
// points around the effect pass. Nothing else of the effect.
#pragma once

#include <string>
#include <vector>

#include "kit/FrameBindings.h"
#include "kit/Plugin.h"
#include "kit/ScreenQuad.h"
#include "pipeline/records/EffectSources.h"

namespace pipeline {

class EffectPort {
public:
    // Parameters, host time, bar phase and viewport of the instance.
    virtual const kit::Plugin& plugin() const = 0;
    // The four programs made from the effect text, as the effect set-up assembled them.
    virtual const EffectSources& effectSources() const = 0;
    // The uniforms of its own text the effect declared for its hooks, in declaration order (a handle is a place
    // in this list); complete before the initialise hook.
    virtual const std::vector<std::string>& declaredUniforms() const = 0;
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
