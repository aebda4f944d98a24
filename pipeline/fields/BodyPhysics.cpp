#include "pipeline/fields/BodyPhysics.h"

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
    return true;
}

void BodyPhysics::run(const kit::ScreenQuad& quad, PingPongSet<2>& pairs, GLuint maskField, float dt, float inertia,
                      WarmUp& warmUp) const {
    if (!pairs.joined()) return;  // the grid joins them when it makes them
    {
        const RenderTarget& phys = pairs.newest(FieldGrid::kPhysicsPair);
        // Reads the newest targets, writes both older ones in one draw: physics on output 0, spring on 1.
        kit::ScopedFramebuffer fb(pairs.olderJoined());
        glViewport(0, 0, phys.width(), phys.height());
        kit::ScopedProgram program(program_.id());
        kit::ScopedTexture t0(0, maskField);
        kit::ScopedTexture t1(1, phys.texture());
        kit::ScopedTexture t2(2, pairs.newest(FieldGrid::kSpringPair).texture());
        glUniform1i(loc_.fieldTex, 0);
        glUniform1i(loc_.physTex, 1);
        glUniform1i(loc_.physVTex, 2);
        glUniform2f(loc_.fieldTexel, 1.0f / static_cast<float>(phys.width()), 1.0f / static_cast<float>(phys.height()));
        glUniform1f(loc_.dt, dt);
        glUniform1f(loc_.warm, warmUp.warm());
        glUniform1f(loc_.inertia, inertia);
        quad.draw();
    }
    pairs.flip();
    warmUp.countDown();
}

}  // namespace pipeline
