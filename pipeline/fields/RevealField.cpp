#include "pipeline/fields/RevealField.h"

#include "kit/Scoped.h"

namespace pipeline {

extern const char* const kRevealField;

float revealThreshold(float motionSens) { return 0.14f - 0.11f * motionSens; }

bool RevealField::ensureProgram(bool& failed) {
    if (program_.ready()) return true;
    if (failed) return false;
    if (!program_.compile(kRevealField)) {
        failed = true;
        return false;
    }
    loc_.curTex = program_.location("curTex");
    loc_.prevTex = program_.location("prevTex");
    loc_.histTex = program_.location("histTex");
    loc_.texel = program_.location("texel");
    loc_.thr = program_.location("thr");
    loc_.decay = program_.location("decay");
    loc_.warm = program_.location("warm");
    return true;
}

RevealField::Pair RevealField::ensurePair(Size size) {
    if (pair_.complete() && pair_.newest().width() == size.width && pair_.newest().height() == size.height)
        return Pair::Ready;
    pair_.release();
    for (int which = 0; which < 2; ++which) {
        RenderTarget& t = pair_.at(0, which);
        if (!t.create(size.width, size.height, GL_RGBA8)) {
            pair_.release();
            return Pair::Failed;
        }
    }
    // Undefined texture memory would otherwise show as a fading trail for the first second.
    {
        kit::ScopedViewport keep;
        clearToZero(pair_.at(0, 0));
        clearToZero(pair_.at(0, 1));
    }
    return Pair::Created;
}

void RevealField::releasePair() { pair_.release(); }

void RevealField::release() {
    program_.release();
    pair_.release();
    pair_.resetSelector();
}

void RevealField::run(const kit::ScreenQuad& quad, const Inputs& in, WarmUp& warmUp) {
    {
        const RenderTarget& dst = pair_.older();
        kit::ScopedFramebuffer fb(dst.framebuffer());
        glViewport(0, 0, dst.width(), dst.height());
        kit::ScopedProgram program(program_.id());
        kit::ScopedTexture t0(0, in.current);
        kit::ScopedTexture t1(1, in.previous);
        kit::ScopedTexture t2(2, pair_.newest().texture());
        glUniform1i(loc_.curTex, 0);
        glUniform1i(loc_.prevTex, 1);
        glUniform1i(loc_.histTex, 2);
        glUniform2f(loc_.texel, 1.0f / static_cast<float>(dst.width()), 1.0f / static_cast<float>(dst.height()));
        glUniform1f(loc_.thr, in.thr);
        glUniform1f(loc_.decay, in.decay);
        glUniform1f(loc_.warm, in.warm);
        quad.draw();
    }
    pair_.flip();
    warmUp.countDown();
}

}  // namespace pipeline
