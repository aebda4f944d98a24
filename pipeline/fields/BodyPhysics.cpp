/*
 * Advances body physics by one step in two draws. A gradient pre-pass reads the mask field and the
 * newest spring target and writes the padded gradient target. A second draw reads the newest
 * physics, spring and gradient targets and writes both older targets through the joined
 * framebuffer. compile() leaves both programs or neither. run() flips the pairs' shared selector
 * and counts the warm-up down only after both draws.
 */
#include "pipeline/fields/BodyPhysics.h"

#include "kit/FrameBindings.h"
#include "kit/Scoped.h"

namespace pipeline {

extern const char* const kBodyPhysics;
extern const char* const kBodyGradient;

bool BodyPhysics::compile() {
    if (!program_.compile(kBodyPhysics, u_)) return false;
    if (!gradientProgram_.compile(kBodyGradient, gradientU_)) {
        // Released so ready() never reports true with only one of the two programs.
        program_.release();
        return false;
    }
    return true;
}

void BodyPhysics::release() {
    program_.release();
    gradientProgram_.release();
}

void BodyPhysics::run(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, PingPongSet<2>& pairs, const RenderTarget& gradient,
                      GLuint maskField, float dt, float inertia, WarmUp& warmUp) const {
    if (!pairs.joined()) return;  // the grid joins them when it makes them
    const RenderTarget& phys = pairs.newest(FieldGrid::kPhysicsPair);
    const int pad = FieldGrid::kGradientPad;
    // The gradient target must exceed the physics target by the pad on every side; for a width of
    // W it must be W + 2·pad wide, otherwise nothing is drawn and nothing flips.
    if (gradient.width() != phys.width() + 2 * pad || gradient.height() != phys.height() + 2 * pad) return;
    // Texel size of the physics grid, for example 1/128 for a target 128 texels wide.
    const float texelX = 1.0f / static_cast<float>(phys.width());
    const float texelY = 1.0f / static_cast<float>(phys.height());
    const GLuint spring = pairs.newest(FieldGrid::kSpringPair).texture();
    {
        // The gradient is drawn first because the second draw reads it.
        kit::RestoringFramebuffer fb(bindings, gradient.framebuffer());
        glViewport(0, 0, gradient.width(), gradient.height());
        kit::ResettingProgram program(gradientProgram_.id());
        const GradientUniforms& u = gradientU_;
        kit::ResettingTexture field(bindings, u.fieldTex.unit(), maskField);
        kit::ResettingTexture springTex(bindings, u.physVTex.unit(), spring);
        u.fieldTexel.set(texelX, texelY);
        // pad goes as an int here and as a float in the second draw, matching how each program
        // declares it.
        u.pad.setInt(pad);
        u.dt.set(dt);
        quad.draw();
    }
    {
        // Reads the newest targets, writes both older ones in one draw: physics on output 0, spring on 1.
        kit::RestoringFramebuffer fb(bindings, pairs.olderJoined());
        glViewport(0, 0, phys.width(), phys.height());
        kit::ResettingProgram program(program_.id());
        const Uniforms& u = u_;
        kit::ResettingTexture field(bindings, u.fieldTex.unit(), maskField);
        kit::ResettingTexture physTex(bindings, u.physTex.unit(), phys.texture());
        kit::ResettingTexture springTex(bindings, u.physVTex.unit(), spring);
        kit::ResettingTexture gradTex(bindings, u.gradTex.unit(), gradient.texture());
        u.fieldTexel.set(texelX, texelY);
        // The gradient's texel comes from its padded size, so it is smaller than fieldTexel.
        u.gradTexel.set(1.0f / static_cast<float>(gradient.width()), 1.0f / static_cast<float>(gradient.height()));
        u.pad.set(static_cast<float>(pad));
        u.dt.set(dt);
        u.warm.set(warmUp.warm());
        u.inertia.set(inertia);
        quad.draw();
    }
    // The flip makes the targets just written the newest ones for the next frame and for physField
    // readers.
    pairs.flip();
    warmUp.countDown();
}

}  // namespace pipeline
