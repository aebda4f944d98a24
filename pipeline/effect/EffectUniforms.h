// The one table of a program made from the effect text (the effect program, its lean build, the pre or the
// state program): everything the frame or the effect's hooks look up in it, by name once after linking. The
// prelude's values (clock, beat, `resolution`) and the parameters, the framework's values, the samplers of
// the unit map (each pointed at its unit here, once) and the uniforms the effect declared for its hooks.
// A name the program does not use keeps -1 and is never sent.
#pragma once

#include <string>
#include <vector>

#include "kit/Param.h"
#include "kit/Shader.h"
#include "kit/UniformTable.h"
#include "pipeline/effect/EffectUnits.h"

namespace pipeline {

class EffectUniforms : public kit::UniformTable {
public:
    // The prelude's values.
    kit::Uniform resolution{*this, "resolution"};
    kit::Uniform time{*this, "time"};
    kit::Uniform deltaTime{*this, "deltaTime"};
    kit::Uniform frame{*this, "frame"};
    kit::Uniform bpm{*this, "bpm"};
    kit::Uniform phase{*this, "phase"};
    // The framework's values, as the shader library declares them.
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

    // The unit map's samplers, in EffectSampler order.
    const kit::Sampler& sampler(EffectSampler s) const { return samplers_[static_cast<size_t>(s)]; }

    // Every name looked up in `program` (all -1 when it is not ready), the samplers pointed at their units:
    // the fixed entries above, one row per parameter (in parameter order) and one per declared uniform (in
    // declaration order, so that a declared uniform's handle is its row).
    void resolve(const kit::ShaderProgram& program, const std::vector<kit::Param>& params,
                 const std::vector<std::string>& declared);
    // Every location back to -1.
    void forget();

    // A parameter's location; -1 when the program does not read it.
    GLint param(size_t index) const { return index < params_.size() ? params_[index] : -1; }
    size_t paramRows() const { return params_.size(); }
    // A declared uniform's location by its handle; -1 when unused or the handle is unknown.
    GLint declared(int handle) const {
        return handle >= 0 && static_cast<size_t>(handle) < declared_.size() ? declared_[static_cast<size_t>(handle)] : -1;
    }

private:
    static constexpr const SamplerPlace& place(EffectSampler s) { return kSamplerPlaces[static_cast<int>(s)]; }

    kit::Sampler samplers_[kEffectSamplers] = {
        {*this, place(EffectSampler::Input).name, place(EffectSampler::Input).unit},
        {*this, place(EffectSampler::MaskField).name, place(EffectSampler::MaskField).unit},
        {*this, place(EffectSampler::MotionField).name, place(EffectSampler::MotionField).unit},
        {*this, place(EffectSampler::Pre).name, place(EffectSampler::Pre).unit},
        {*this, place(EffectSampler::PhysField).name, place(EffectSampler::PhysField).unit},
        {*this, place(EffectSampler::RevealField).name, place(EffectSampler::RevealField).unit},
        {*this, place(EffectSampler::State).name, place(EffectSampler::State).unit},
        {*this, place(EffectSampler::Echo0).name, place(EffectSampler::Echo0).unit},
        {*this, place(EffectSampler::Echo1).name, place(EffectSampler::Echo1).unit},
        {*this, place(EffectSampler::Echo2).name, place(EffectSampler::Echo2).unit},
        {*this, place(EffectSampler::Echo3).name, place(EffectSampler::Echo3).unit},
        {*this, place(EffectSampler::InertiaField).name, place(EffectSampler::InertiaField).unit},
    };
    static_assert(kEffectSamplers == 12, "one sampler entry per place of the unit map");
    std::vector<GLint> params_;
    std::vector<GLint> declared_;
};

}  // namespace pipeline
