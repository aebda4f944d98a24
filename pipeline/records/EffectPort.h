// How the frame sequence reaches the effect it runs: the host's values and parameters, the effect's
// program and quad, and the three extension points around the effect pass. Nothing else of the effect.
#pragma once

#include <string>

#include "kit/Plugin.h"
#include "kit/ScreenQuad.h"
#include "kit/Shader.h"

namespace pipeline {

class EffectPort {
public:
    // Parameters, host time, bar phase and viewport of the instance.
    virtual const kit::Plugin& plugin() const = 0;
    // The effect program, compiled and linked by the kit; its kit uniforms are set before each frame.
    virtual const kit::ShaderProgram& effectProgram() const = 0;
    // The same effect without the 3D conversion and the motion reveal (not ready when the effect has no
    // such build), and whether the current frame runs it: then its kit uniforms are the ones set.
    virtual const kit::ShaderProgram& leanEffectProgram() const = 0;
    virtual bool leanFrame() const = 0;
    virtual const kit::ScreenQuad& screenQuad() const = 0;
    // Compiles a variant of the effect program (pre, state) behind the kit's prelude.
    virtual bool compileEffectVariant(kit::ShaderProgram& program, const std::string& fragmentSource) const = 0;

    // The extension points around the effect pass. Each answers whether the effect has a hook of its own
    // there: only then may GL state the frame keeps a record of have changed, and the frame puts it back.
    virtual bool afterFieldsHook() = 0;
    virtual bool beforeDrawHook() = 0;
    virtual bool afterDrawHook() = 0;
    // Unbinds the textures the effect's hooks bound through the framework; false when there were none.
    virtual bool unbindHookTextures() = 0;

protected:
    ~EffectPort() = default;
};

}  // namespace pipeline
