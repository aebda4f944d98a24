/*
 * Runs the body-physics shader over a pair set. compile looks up the uniform locations once. run
 * draws two stages from the same inputs, the first into the spring pair's older target and the
 * second into the physics pair's older target. It then flips the shared selector and counts the
 * warm-up down.
 */
#include "pipeline/BodyPhysics.h"

#include "kit/Scoped.h"

namespace pipeline {

extern const char* const kBodyPhysics;

bool BodyPhysics::compile() {
    if (!program_.compile(kBodyPhysics)) return false;
    loc_.fieldTex = program_.location("fieldTex");
    loc_.physTex = program_.location("physTex");
    loc_.physVTex = program_.location("physVTex");
    loc_.fieldTexel = program_.location("fieldTexel");
    loc_.dt = program_.location("dt");
    loc_.warm = program_.location("warm");
    loc_.inertia = program_.location("inertia");
    loc_.stage = program_.location("stage");
    return true;
}

void BodyPhysics::run(const kit::ScreenQuad& quad, PingPongSet<2>& pairs, GLuint maskField, float dt, float inertia,
                      WarmUp& warmUp) const {
    {
        const RenderTarget& phys = pairs.newest(FieldGrid::kPhysicsPair);
        kit::ScopedProgram program(program_.id());
        kit::ScopedTexture t0(0, maskField);
        kit::ScopedTexture t1(1, phys.texture());
        kit::ScopedTexture t2(2, pairs.newest(FieldGrid::kSpringPair).texture());
        glUniform1i(loc_.fieldTex, 0);
        glUniform1i(loc_.physTex, 1);
        glUniform1i(loc_.physVTex, 2);
        // This is one texel of the physics target in UV units; for example, a 256 x 128 target
        // gives (0.00390625, 0.0078125).
        glUniform2f(loc_.fieldTexel, 1.0f / static_cast<float>(phys.width()), 1.0f / static_cast<float>(phys.height()));
        glUniform1f(loc_.dt, dt);
        glUniform1f(loc_.warm, warmUp.warm());
        glUniform1f(loc_.inertia, inertia);
        glViewport(0, 0, phys.width(), phys.height());
        // Both stages read the same previous targets: the selector flips only after the second.
        const size_t written[2] = {FieldGrid::kSpringPair, FieldGrid::kPhysicsPair};
        for (int stage = 0; stage < 2; ++stage) {
            kit::ScopedFramebuffer fb(pairs.older(written[stage]).framebuffer());
            // The stage uniform, 0 and then 1, is the only difference between the two draws.
            glUniform1f(loc_.stage, static_cast<float>(stage));
            quad.draw();
        }
    }
    // The flip runs after the block's scoped bindings have closed, and it makes both targets just
    // written the newest for the next reader.
    pairs.flip();
    warmUp.countDown();
}

}  // namespace pipeline
