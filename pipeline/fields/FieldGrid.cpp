/*
 * Builds and owns the field grid's targets: the mask, the blur, the mask-field and motion pairs,
 * the physics and spring pairs, an optional inertia target and the padded gradient target. It also
 * owns joint framebuffers that let one draw write a mask target and a motion target together.
 * ensure() rebuilds everything when the size or completeness differs, and a failed build zeroes
 * the recorded size so that the next call tries again. build() restarts the frame state's
 * smoothing, motion and physics records alongside the new targets.
 */
#include "pipeline/fields/FieldGrid.h"

#include "kit/Scoped.h"
#include "pipeline/groundwork/CreationCount.h"

namespace pipeline {

namespace {

bool remake(RenderTarget& t, int width, int height) {
    // Released first, so a failed create leaves the target released rather than at its old size.
    t.release();
    return t.create(width, height, GL_RGBA16F);
}

bool remakeCleared(RenderTarget& t, int width, int height) {
    if (!remake(t, width, height)) return false;
    clearToZero(t);
    return true;
}

// A framebuffer writing `first` through colour attachment 0 and `second` through 1; 0 when incomplete.
GLuint jointFramebuffer(const RenderTarget& first, const RenderTarget& second) {
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    if (!fb) return 0;
    bool ok = false;
    {
        kit::RestoringBothFramebuffers bind(fb);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, first.texture(), 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, second.texture(), 0);
        const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
        glDrawBuffers(2, buffers);
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    if (!ok) {
        // An incomplete framebuffer is deleted and reported as 0, which build() and complete()
        // treat as missing.
        glDeleteFramebuffers(1, &fb);
        return 0;
    }
    countGLCreation();
    return fb;
}

}  // namespace

GLuint FieldGrid::downsampleFramebuffer(bool fullFrame, bool motion) const {
    // Without motion, a full frame writes the older mask-field target; otherwise the mask target.
    if (!motion) return fullFrame ? maskField_.older().framebuffer() : mask_.framebuffer();
    const int m = motion_.selector();
    // Rows 0 and 1 are indexed by the motion selector; rows 2 to 5 are indexed by 2 +
    // 2·(mask-field selector) + motion selector. For example, mask-field selector 1 and motion
    // selector 0 give 4, which writes mask-field target 0 and motion target 1.
    return withMotion_[fullFrame ? 2 + 2 * maskField_.selector() + m : m];
}

void FieldGrid::releaseJoint() {
    for (GLuint& fb : withMotion_) {
        if (fb) glDeleteFramebuffers(1, &fb);
        // Zeroed after deletion, so a second release deletes nothing.
        fb = 0;
    }
}

bool FieldGrid::complete(bool motionField, bool genericInertia) const {
    return mask_.exists() && blur_.exists() && maskField_.complete() &&
           (!motionField || (motion_.complete() && withMotion_[5] != 0)) &&
           physics_.complete() && physics_.joined() && gradient_.exists() && (!genericInertia || inertia_.exists());
}

bool FieldGrid::ensure(int height, bool motionField, bool genericInertia, FrameState& state) {
    // The width is compared too, because a failed build zeroes it.
    if (height_ == height && width_ == kFieldWidth && complete(motionField, genericInertia)) return true;
    kit::RestoringViewport keep;
    if (build(height, motionField, genericInertia, state)) return true;
    width_ = 0;
    height_ = 0;
    return false;
}

bool FieldGrid::build(int height, bool motionField, bool genericInertia, FrameState& state) {
    const int w = kFieldWidth;
    // The joint framebuffers attach the current textures, so they are dropped before those
    // textures are remade.
    releaseJoint();
    if (!remake(mask_, w, height) || !remake(blur_, w, height)) return false;
    if (!remake(maskField_.at(0, 0), w, height) || !remake(maskField_.at(0, 1), w, height)) return false;
    width_ = w;
    height_ = height;
    state.maskSmooth.restart();

    if (motionField) {
        if (!remakeCleared(motion_.at(0, 0), w, height) || !remakeCleared(motion_.at(0, 1), w, height)) return false;
        state.motion.restart();
        // By selector value: each writes the older targets (position selector ^ 1).
        for (int m = 0; m < 2; ++m) {
            withMotion_[m] = jointFramebuffer(mask_, motion_.at(0, m ^ 1));
            for (int f = 0; f < 2; ++f)
                withMotion_[2 + 2 * f + m] = jointFramebuffer(maskField_.at(0, f ^ 1), motion_.at(0, m ^ 1));
        }
        for (GLuint fb : withMotion_)
            if (!fb) return false;
    }

    if (!remake(physics_.at(kPhysicsPair, 0), w, height) || !remake(physics_.at(kSpringPair, 0), w, height))
        return false;
    // Cleared too: until the inertia filter has written it, an effect pass may read it.
    if (genericInertia && !remakeCleared(inertia_, w, height)) return false;
    // Generation 0 of both pairs was made without clearing above, and is cleared here so neither
    // pair starts from undefined contents.
    clearToZero(physics_.at(kPhysicsPair, 0));
    clearToZero(physics_.at(kSpringPair, 0));
    if (!remakeCleared(physics_.at(kPhysicsPair, 1), w, height) || !remakeCleared(physics_.at(kSpringPair, 1), w, height))
        return false;
    // One draw writes both pairs (BodyPhysics).
    if (!physics_.join()) return false;
    // Written whole by the physics pre-pass before every read.
    gradient_.release();
    if (!gradient_.create(w + 2 * kGradientPad, height + 2 * kGradientPad, GL_RGBA32F)) return false;
    state.physics.restart();
    state.lastFrameTime = -1.0;
    return true;
}

void FieldGrid::release() {
    releaseJoint();
    mask_.release();
    blur_.release();
    maskField_.release();
    motion_.release();
    physics_.release();
    inertia_.release();
    gradient_.release();
    // A zero size makes the next ensure() rebuild.
    width_ = 0;
    height_ = 0;
}

void FieldGrid::resetSelectors() {
    // Only the selectors go back; no target is touched.
    maskField_.resetSelector();
    motion_.resetSelector();
    physics_.resetSelector();
}

}  // namespace pipeline
