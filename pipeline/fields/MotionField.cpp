/*
 * Compiles the motion field program and looks up its uniform locations once after a successful
 * compile. Each run draws one frame of the field into a pair's older target from the input picture
 * and the pair's newest target, then flips the pair so the new frame becomes the newest for the
 * next run.
 */
#include "pipeline/fields/MotionField.h"

#include "kit/Scoped.h"

namespace pipeline {

extern const char* const kMotionField;

bool MotionField::compile() {
    if (!program_.compile(kMotionField)) return false;
    loc_.inputTexture = program_.location("inputTexture");
    loc_.prevTex = program_.location("prevTex");
    loc_.maxUV = program_.location("maxUV");
    loc_.fieldTexel = program_.location("fieldTexel");
    loc_.sens = program_.location("sens");
    loc_.decay = program_.location("decay");
    loc_.warm = program_.location("warm");
    return true;
}

void MotionField::run(const kit::ScreenQuad& quad, PingPong& pair, const Inputs& in, WarmUp& warmUp) const {
    {
        const RenderTarget& dst = pair.older();
        kit::ScopedFramebuffer fb(dst.framebuffer());
        glViewport(0, 0, dst.width(), dst.height());
        kit::ScopedProgram program(program_.id());
        kit::ScopedTexture t0(0, in.input);
        kit::ScopedTexture t1(1, pair.newest().texture());
        glUniform1i(loc_.inputTexture, 0);
        glUniform1i(loc_.prevTex, 1);
        glUniform2f(loc_.maxUV, in.maxU, in.maxV);
        // One texel of the destination, e.g. 1/480 across a 480-wide target.
        glUniform2f(loc_.fieldTexel, 1.0f / static_cast<float>(dst.width()), 1.0f / static_cast<float>(dst.height()));
        glUniform1f(loc_.sens, in.sens);
        glUniform1f(loc_.decay, in.decay);
        // Read before countDown below, so this frame's draw sees the value from before the count
        // moves.
        glUniform1f(loc_.warm, warmUp.warm());
        quad.draw();
    }
    pair.flip();
    warmUp.countDown();
}

}  // namespace pipeline
