// One program made from the effect text: the effect program or its lean build (the effect pass), the pre or
// the state program (effect memory). Compiled behind the kit's prelude with the kit's vertex shader; the
// kit's uniforms and the framework's values are looked up once after linking, each from its one table, and
// its samplers are pointed at their units of the unit map once. bind() is the one routine that hands a
// program made from the effect text what the framework gives it.
#pragma once

#include <array>
#include <string>

#include "kit/Effect.h"
#include "kit/FrameBindings.h"
#include "kit/ScreenQuad.h"
#include "kit/Shader.h"
#include "kit/UniformTable.h"
#include "pipeline/effect/EffectInputs.h"

namespace pipeline {

class EffectProgram {
public:
    // Reports compiler errors the kit's way; false leaves no program.
    bool compile(const kit::Plugin& plugin, const std::string& source);
    void release();
    bool ready() const { return program_.ready(); }
    const kit::ShaderProgram& program() const { return program_; }

    // Uses the program, sets the kit's uniforms (`resolution` from `in`) and the framework's values of `in`,
    // and binds each given texture whose sampler the program uses, on its unit. Nothing for a name the
    // program does not use.
    void bind(kit::FrameBindings& bindings, const kit::Plugin& plugin, const EffectInputs& in) const;
    // Unbinds what bind() bound and selects unit 0; the program stays in use.
    void unbindTextures(kit::FrameBindings& bindings, const EffectInputs& in) const;
    // bind(), one draw of the quad into the framebuffer and viewport in force, unbindTextures(), and no
    // program in use afterwards.
    void draw(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const kit::Plugin& plugin, const EffectInputs& in) const;

    // Whether the program reads a sampler of the unit map.
    bool samples(EffectSampler s) const { return samplers_[static_cast<size_t>(s)] >= 0; }

private:
    // The framework's values, as the shader library declares them.
    struct Values : kit::UniformTable {
        kit::Uniform maxUV{*this, "maxUV"};
        kit::Uniform fieldTexel{*this, "fieldTexel"};
        kit::Uniform beatClock{*this, "beatClock"};
        kit::Uniform fxInertiaPre{*this, "fxInertiaPre"};
        kit::Uniform preTexel{*this, "preTexel"};
        kit::Uniform stateTexel{*this, "stateTexel"};
        kit::Uniform stateDt{*this, "stateDt"};
        kit::Uniform stateIter{*this, "stateIter"};
        kit::Uniform echoAge{*this, "echoAge"};
        kit::Uniform echoCount{*this, "echoCount"};
    };

    kit::ShaderProgram program_;
    kit::KitUniforms kit_;
    Values values_;
    std::array<GLint, kEffectSamplers> samplers_ = filled(-1);

    static std::array<GLint, kEffectSamplers> filled(GLint v) {
        std::array<GLint, kEffectSamplers> a{};
        a.fill(v);
        return a;
    }
};

}  // namespace pipeline
