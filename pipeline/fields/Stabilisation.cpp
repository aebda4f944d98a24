#include "pipeline/fields/Stabilisation.h"

#include "kit/Scoped.h"

namespace pipeline {

extern const char* const kStabilise;

bool Stabilisation::compile() {
    if (!program_.compile(kStabilise)) return false;
    loc_.inputTexture = program_.location("inputTexture");
    loc_.prevTex = program_.location("prevTex");
    loc_.amin = program_.location("amin");
    loc_.warm = program_.location("warm");
    return true;
}

void Stabilisation::release() {
    program_.release();
    pair_.release();
    pair_.resetSelector();
    size_ = Size();
}

Stabilisation::Pair Stabilisation::ensurePair(Size size) {
    if (size == size_ && pair_.complete()) return Pair::Ready;
    pair_.release();
    size_ = Size();
    // Not cleared: warm-up keeps the old alpha out, and the old colour only shows scaled by an alpha of
    // at most 0.02.
    if (!pair_.at(0, 0).create(size.width, size.height, GL_RGBA8) ||
        !pair_.at(0, 1).create(size.width, size.height, GL_RGBA8)) {
        pair_.release();
        return Pair::Failed;
    }
    size_ = size;
    return Pair::Recreated;
}

void Stabilisation::run(const kit::ScreenQuad& quad, GLuint hostInput, float amin, WarmUp& warmUp) {
    {
        const RenderTarget& dst = pair_.older();
        kit::ScopedFramebuffer fb(dst.framebuffer());
        glViewport(0, 0, dst.width(), dst.height());
        kit::ScopedProgram program(program_.id());
        kit::ScopedTexture t0(0, hostInput);
        kit::ScopedTexture t1(1, pair_.newest().texture());
        glUniform1i(loc_.inputTexture, 0);
        glUniform1i(loc_.prevTex, 1);
        glUniform1f(loc_.amin, amin);
        glUniform1f(loc_.warm, warmUp.warm());
        quad.draw();
    }
    pair_.flip();
    warmUp.countDown();
}

}  // namespace pipeline
