// One program made from the effect text: the effect program or its lean build (the effect pass), the pre or
// the state program (effect memory). Compiled behind the kit's prelude with the kit's vertex shader; every
// name the frame or the effect's hooks look up in it is in its one table (EffectUniforms), resolved once
// after linking. bind() is the one routine that hands a program made from the effect text what the
// framework gives it.
#pragma once

#include <string>
#include <vector>

#include "kit/Effect.h"
#include "kit/FrameBindings.h"
#include "kit/ScreenQuad.h"
#include "kit/Shader.h"
#include "pipeline/effect/EffectInputs.h"
#include "pipeline/effect/EffectUniforms.h"

namespace pipeline {

class EffectProgram {
public:
    // Reports compiler errors the kit's way; false leaves no program. `declared` names the uniforms the
    // effect declared for its hooks, in declaration order.
    bool compile(const kit::Plugin& plugin, const std::string& source, const std::vector<std::string>& declared);
    void release();
    bool ready() const { return program_.ready(); }
    const kit::ShaderProgram& program() const { return program_; }
    const EffectUniforms& uniforms() const { return uniforms_; }

    // Uses the program, sets the prelude's values (`resolution` from `in`) and the framework's values of `in`,
    // and binds each given texture whose sampler the program uses, on its unit. Nothing for a name the
    // program does not use.
    void bind(kit::FrameBindings& bindings, const kit::Plugin& plugin, const EffectInputs& in) const;
    // Unbinds what bind() bound and selects unit 0; the program stays in use.
    void unbindTextures(kit::FrameBindings& bindings, const EffectInputs& in) const;
    // bind(), one draw of the quad into the framebuffer and viewport in force, unbindTextures(), and no
    // program in use afterwards.
    void draw(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const kit::Plugin& plugin, const EffectInputs& in) const;

    // Whether the program reads a sampler of the unit map.
    bool samples(EffectSampler s) const { return uniforms_.sampler(s).used(); }

    // Calls set(program, location) when the program uses the declared uniform `handle`: by program name, so
    // no program need be in use.
    template <typename Set>
    void setDeclared(int handle, Set set) const {
        const GLint at = uniforms_.declared(handle);
        if (at >= 0) set(program_.id(), at);
    }

private:
    kit::ShaderProgram program_;
    EffectUniforms uniforms_;
};

}  // namespace pipeline
