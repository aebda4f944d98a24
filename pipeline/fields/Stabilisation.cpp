/*
 * Compiles the stabilisation shader from one text in two variants, the plain one at set-up and the
 * FX_CHANGE one on demand, and keeps an RGBA8 pair at the requested size. Each run draws the older
 * target from the host input and the newest target, then flips. With a change request whose
 * program is ready, the draw goes through the reveal's joined framebuffer, so one draw writes both
 * the stabilised picture and the change test.
 */
#include "pipeline/fields/Stabilisation.h"

#include "kit/FrameBindings.h"
#include "kit/Scoped.h"
#include "pipeline/fields/FieldSource.h"

namespace pipeline {

extern const char* const kStabilise;

bool Stabilisation::Program::compile(const char* defines) {
    return program.compile(fieldSource(kStabilise, defines).c_str(), u);
}

bool Stabilisation::compile() { return program_.compile(""); }

bool Stabilisation::ensureChangeProgram(bool& failed) {
    if (changeProgram_.program.ready()) return true;
    if (failed) return false;
    if (!changeProgram_.compile("#define FX_CHANGE 1\n")) failed = true;
    // Returns the flag, so a new failure and an earlier one both give false.
    return !failed;
}

void Stabilisation::release() {
    program_.program.release();
    changeProgram_.program.release();
    pair_.release();
    pair_.resetSelector();
    size_ = Size();
}

Stabilisation::Pair Stabilisation::ensurePair(Size size) {
    // Size and completeness both count: a partly released pair at the same size is rebuilt too.
    if (size == size_ && pair_.complete()) return Pair::Ready;
    pair_.release();
    // Zeroed until both targets exist, so a failure leaves 0 x 0 and the next call tries again.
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

void Stabilisation::run(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, GLuint hostInput, float amin, WarmUp& warmUp,
                        const Change* change) {
    {
        // If any part is missing, the plain program draws into the stabilisation target alone and
        // no change test is written that frame.
        const bool withChange = change && change->framebuffer && changeProgram_.program.ready();
        const Program& p = withChange ? changeProgram_ : program_;
        const RenderTarget& dst = pair_.older();
        kit::RestoringFramebuffer fb(bindings, withChange ? change->framebuffer : dst.framebuffer());
        // The viewport follows dst even through the joined framebuffer, whose colour 0 is dst.
        glViewport(0, 0, dst.width(), dst.height());
        kit::ResettingProgram program(p.program.id());
        kit::ResettingTexture input(bindings, p.u.inputTexture.unit(), hostInput);
        kit::ResettingTexture prev(bindings, p.u.prevTex.unit(), pair_.newest().texture());
        p.u.amin.set(amin);
        p.u.warm.set(warmUp.warm());
        if (withChange) p.u.thr.set(change->thr);
        quad.draw();
    }
    // Flipping makes the just-drawn target the newest, which stabilised() returns.
    pair_.flip();
    warmUp.countDown();
}

}  // namespace pipeline
