// Body physics on the field grid: body velocity and an inertial spring, from the mask field. Effect code
// reads the physics pair as physField; the spring pair carries the spring velocity and last frame's body
// signal. Both pairs flip together. A pre-pass forms the body signal's differences once per texel into the
// padded gradient target (FieldGrid::kGradientPad), which the physics window then reads once per point.
#pragma once

#include "kit/FrameBindings.h"
#include "kit/ScreenQuad.h"
#include "pipeline/groundwork/PassProgram.h"
#include "pipeline/fields/FieldGrid.h"
#include "pipeline/records/WarmUp.h"

namespace pipeline {

class BodyPhysics {
public:
    bool compile();
    void release();
    bool ready() const { return program_.ready() && gradientProgram_.ready(); }

    // The gradient pre-pass into `gradient` (RGBA32F, the pairs' size plus FieldGrid::kGradientPad on every
    // side), then one draw from the newest targets into both older ones (the pairs must be joined): physics
    // and spring together; then the shared selector flips and the warm-up counts down. `maskField` is the
    // newest mask field; dt in seconds; inertia is the Inertia parameter. Leaves the viewport at the
    // targets' size. Does nothing while the pairs are not joined or the gradient target does not fit them.
    void run(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, PingPongSet<2>& pairs, const RenderTarget& gradient, GLuint maskField,
             float dt, float inertia, WarmUp& warmUp) const;

private:
    struct Uniforms : kit::UniformTable {
        kit::Sampler fieldTex{*this, "fieldTex", 0};
        kit::Sampler physTex{*this, "physTex", 1};
        // Units the effect pass reads as well (0, 1, 3, 5; EffectUnits.h): a frame asks the host's sampler
        // on every unit it selects, one question each, so the fields add no unit of their own.
        kit::Sampler physVTex{*this, "physVTex", 5};
        kit::Sampler gradTex{*this, "gradTex", 3};
        kit::Uniform fieldTexel{*this, "fieldTexel"};
        kit::Uniform gradTexel{*this, "gradTexel"};
        kit::Uniform pad{*this, "pad"};  // a float here
        kit::Uniform dt{*this, "dt"};
        kit::Uniform warm{*this, "warm"};
        kit::Uniform inertia{*this, "inertia"};
    };
    struct GradientUniforms : kit::UniformTable {
        kit::Sampler fieldTex{*this, "fieldTex", 0};
        kit::Sampler physVTex{*this, "physVTex", 5};
        kit::Uniform fieldTexel{*this, "fieldTexel"};
        kit::Uniform pad{*this, "pad"};  // an int here
        kit::Uniform dt{*this, "dt"};
    };
    PassProgram program_;
    PassProgram gradientProgram_;
    Uniforms u_;
    GradientUniforms gradientU_;
};

}  // namespace pipeline
