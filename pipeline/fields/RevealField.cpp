/*
 * Builds and runs the reveal field. ensurePair makes the history pair and change target at the
 * stabilisation pair's size, plus two framebuffers, one per stabilisation selector, each joining
 * that selector's older stabilisation target with the change target so the stabilisation draw
 * writes both. run then reads the change target and the newest history into the older history
 * target and flips. The joined framebuffers name the stabilisation textures, so the pair is
 * rebuilt whenever those are.
 */
#include "pipeline/fields/RevealField.h"

#include "kit/FrameBindings.h"
#include "kit/Scoped.h"
#include "pipeline/groundwork/CreationCount.h"

namespace pipeline {

extern const char* const kRevealField;

// Linear in Motion_Sens; at 0.5 it gives 0.14 - 0.055 = 0.085.
float revealThreshold(float motionSens) { return 0.14f - 0.11f * motionSens; }

bool RevealField::ensureProgram(bool& failed) {
    if (program_.ready()) return true;
    // A set flag skips the compile, so a failing shader is tried once until the caller clears the
    // flag.
    if (failed) return false;
    if (!program_.compile(kRevealField, u_)) {
        failed = true;
        return false;
    }
    return true;
}

RevealField::Pair RevealField::ensurePair(const PingPong& stabilised) {
    const Size size{stabilised.at(0, 0).width(), stabilised.at(0, 0).height()};
    // Ready needs the pair, the change target and both framebuffers at the stabilisation size; any
    // miss rebuilds all of them.
    if (pair_.complete() && change_.exists() && joint_[0] && joint_[1] && pair_.newest().width() == size.width &&
        pair_.newest().height() == size.height)
        return Pair::Ready;
    releasePair();
    // With no complete stabilisation pair there is nothing to attach; the pair has already been
    // released.
    if (!stabilised.complete()) return Pair::Failed;
    for (int which = 0; which < 2; ++which) {
        RenderTarget& t = pair_.at(0, which);
        if (!t.create(size.width, size.height, GL_RGBA8)) {
            releasePair();
            return Pair::Failed;
        }
    }
    // Written whole by the stabilisation pass before the reveal reads it.
    if (!change_.create(size.width, size.height, GL_RGBA8)) {
        releasePair();
        return Pair::Failed;
    }
    glGenFramebuffers(2, joint_);
    bool ok = joint_[0] && joint_[1];
    const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    // ok stops the loop at the first incomplete framebuffer.
    for (int sel = 0; ok && sel < 2; ++sel) {
        kit::RestoringBothFramebuffers bind(joint_[sel]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               stabilised.at(0, sel ^ 1).texture(), 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, change_.texture(), 0);
        // Both attachments receive output: colour 0 the stabilised picture, colour 1 the change
        // test.
        glDrawBuffers(2, buffers);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!ok) {
        releasePair();
        return Pair::Failed;
    }
    // Counted once, after every part was made.
    countGLCreation();
    // Undefined texture memory would otherwise show as a fading trail for the first second.
    {
        // The scope restores the viewport that the clears may change.
        kit::RestoringViewport keep;
        clearToZero(pair_.at(0, 0));
        clearToZero(pair_.at(0, 1));
    }
    return Pair::Created;
}

void RevealField::releasePair() {
    pair_.release();
    change_.release();
    // Zeroing the names keeps the Ready check and a later release from using deleted framebuffers.
    if (joint_[0] || joint_[1]) glDeleteFramebuffers(2, joint_);
    joint_[0] = joint_[1] = 0;
}

void RevealField::release() {
    program_.release();
    releasePair();
    // Only a full release restarts the selector; releasePair keeps it.
    pair_.resetSelector();
}

void RevealField::run(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const Inputs& in, WarmUp& warmUp) {
    {
        const RenderTarget& dst = pair_.older();
        kit::RestoringFramebuffer fb(bindings, dst.framebuffer());
        glViewport(0, 0, dst.width(), dst.height());
        kit::ResettingProgram program(program_.id());
        kit::ResettingTexture change(bindings, u_.changeTex.unit(), change_.texture());
        kit::ResettingTexture history(bindings, u_.histTex.unit(), pair_.newest().texture());
        u_.texel.set(1.0f / static_cast<float>(dst.width()), 1.0f / static_cast<float>(dst.height()));
        u_.decay.set(in.decay);
        u_.warm.set(in.warm);
        quad.draw();
    }
    // The flip follows the draw's scope; the new newest target is what newest() hands to the
    // effect.
    pair_.flip();
    warmUp.countDown();
}

}  // namespace pipeline
