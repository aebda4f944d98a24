#include "pipeline/fields/BodyPhysics.h"

#include "kit/Scoped.h"

namespace pipeline {

extern const char* const kBodyPhysics;
extern const char* const kBodyGradient;

bool BodyPhysics::compile() {
    if (!program_.compile(kBodyPhysics)) return false;
    if (!gradientProgram_.compile(kBodyGradient)) {
        program_.release();
        return false;
    }
    loc_.fieldTex = program_.location("fieldTex");
    loc_.physTex = program_.location("physTex");
    loc_.physVTex = program_.location("physVTex");
    loc_.gradTex = program_.location("gradTex");
    loc_.fieldTexel = program_.location("fieldTexel");
    loc_.gradTexel = program_.location("gradTexel");
    loc_.pad = program_.location("pad");
    loc_.dt = program_.location("dt");
    loc_.warm = program_.location("warm");
    loc_.inertia = program_.location("inertia");
    gradientLoc_.fieldTex = gradientProgram_.location("fieldTex");
    gradientLoc_.physVTex = gradientProgram_.location("physVTex");
    gradientLoc_.fieldTexel = gradientProgram_.location("fieldTexel");
    gradientLoc_.pad = gradientProgram_.location("pad");
    gradientLoc_.dt = gradientProgram_.location("dt");
    return true;
}

void BodyPhysics::release() {
    program_.release();
    gradientProgram_.release();
}

void BodyPhysics::run(const kit::ScreenQuad& quad, PingPongSet<2>& pairs, const RenderTarget& gradient,
                      GLuint maskField, float dt, float inertia, WarmUp& warmUp) const {
    if (!pairs.joined()) return;  // the grid joins them when it makes them
    const RenderTarget& phys = pairs.newest(FieldGrid::kPhysicsPair);
    const int pad = FieldGrid::kGradientPad;
    if (gradient.width() != phys.width() + 2 * pad || gradient.height() != phys.height() + 2 * pad) return;
    const float texelX = 1.0f / static_cast<float>(phys.width());
    const float texelY = 1.0f / static_cast<float>(phys.height());
    const GLuint spring = pairs.newest(FieldGrid::kSpringPair).texture();
    {
        kit::RestoringFramebuffer fb(gradient.framebuffer());
        glViewport(0, 0, gradient.width(), gradient.height());
        kit::ResettingProgram program(gradientProgram_.id());
        kit::ResettingTexture t0(0, maskField);
        kit::ResettingTexture t2(2, spring);
        glUniform1i(gradientLoc_.fieldTex, 0);
        glUniform1i(gradientLoc_.physVTex, 2);
        glUniform2f(gradientLoc_.fieldTexel, texelX, texelY);
        glUniform1i(gradientLoc_.pad, pad);
        glUniform1f(gradientLoc_.dt, dt);
        quad.draw();
    }
    {
        // Reads the newest targets, writes both older ones in one draw: physics on output 0, spring on 1.
        kit::RestoringFramebuffer fb(pairs.olderJoined());
        glViewport(0, 0, phys.width(), phys.height());
        kit::ResettingProgram program(program_.id());
        kit::ResettingTexture t0(0, maskField);
        kit::ResettingTexture t1(1, phys.texture());
        kit::ResettingTexture t2(2, spring);
        kit::ResettingTexture t3(3, gradient.texture());
        glUniform1i(loc_.fieldTex, 0);
        glUniform1i(loc_.physTex, 1);
        glUniform1i(loc_.physVTex, 2);
        glUniform1i(loc_.gradTex, 3);
        glUniform2f(loc_.fieldTexel, texelX, texelY);
        glUniform2f(loc_.gradTexel, 1.0f / static_cast<float>(gradient.width()),
                    1.0f / static_cast<float>(gradient.height()));
        glUniform1f(loc_.pad, static_cast<float>(pad));
        glUniform1f(loc_.dt, dt);
        glUniform1f(loc_.warm, warmUp.warm());
        glUniform1f(loc_.inertia, inertia);
        quad.draw();
    }
    pairs.flip();
    warmUp.countDown();
}

}  // namespace pipeline
