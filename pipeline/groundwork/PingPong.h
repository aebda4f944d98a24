// Pairs of render targets with one selector naming the target that holds the newest result. A pass reads
// the newest and writes the older; flip() then makes the target just written the newest. N pairs share
// the selector (the physics and spring pairs flip together); PingPong is the usual single pair.
// Pairs that flip together can also be written together: join() makes, per selector value, one framebuffer
// with the N older targets on colour attachments 0..N-1, so one draw writes all of them.
#pragma once

#include <cstddef>

#include "kit/Scoped.h"
#include "pipeline/groundwork/CreationCount.h"
#include "pipeline/groundwork/RenderTarget.h"

namespace pipeline {

template <size_t N>
class PingPongSet {
public:
    RenderTarget& newest(size_t pair = 0) { return targets_[pair][selector_]; }
    const RenderTarget& newest(size_t pair = 0) const { return targets_[pair][selector_]; }
    RenderTarget& older(size_t pair = 0) { return targets_[pair][selector_ ^ 1]; }
    const RenderTarget& older(size_t pair = 0) const { return targets_[pair][selector_ ^ 1]; }
    // By position (0 or 1), whatever the selector says: creation order is by position.
    RenderTarget& at(size_t pair, int which) { return targets_[pair][which & 1]; }
    const RenderTarget& at(size_t pair, int which) const { return targets_[pair][which & 1]; }

    int selector() const { return selector_; }
    void flip() { selector_ ^= 1; }
    void resetSelector() { selector_ = 0; }

    bool complete() const {
        for (const auto& pair : targets_)
            if (!pair[0].exists() || !pair[1].exists()) return false;
        return true;
    }
    // Makes the joint framebuffers over the targets as they are now (every target must exist); a
    // re-created target needs a new join. Restores the framebuffer bindings. False leaves none.
    bool join() {
        releaseJoined();
        if (!complete()) return false;
        glGenFramebuffers(2, joined_);
        if (!joined_[0] || !joined_[1]) {
            releaseJoined();
            return false;
        }
        GLenum buffers[N];
        for (size_t pair = 0; pair < N; ++pair) buffers[pair] = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(pair);
        bool ok = true;
        for (int sel = 0; sel < 2; ++sel) {
            kit::RestoringBothFramebuffers bind(joined_[sel]);
            for (size_t pair = 0; pair < N; ++pair)
                glFramebufferTexture2D(GL_FRAMEBUFFER, buffers[pair], GL_TEXTURE_2D, targets_[pair][sel ^ 1].texture(), 0);
            glDrawBuffers(static_cast<GLsizei>(N), buffers);
            ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        }
        if (!ok) {
            releaseJoined();
            return false;
        }
        countGLCreation();
        return true;
    }
    bool joined() const { return joined_[0] != 0; }
    // Writes the older target of every pair at once: pair n on colour attachment n (fragment output n).
    GLuint olderJoined() const { return joined_[selector_]; }

    // Releases every target and the joint framebuffers; the selector keeps its value.
    void release() {
        releaseJoined();
        for (auto& pair : targets_) {
            pair[0].release();
            pair[1].release();
        }
    }

private:
    void releaseJoined() {
        if (joined_[0] || joined_[1]) glDeleteFramebuffers(2, joined_);
        joined_[0] = joined_[1] = 0;
    }

    RenderTarget targets_[N][2];
    GLuint joined_[2] = {0, 0};  // by selector value: writes targets_[pair][selector ^ 1]
    int selector_ = 0;
};

using PingPong = PingPongSet<1>;

}  // namespace pipeline
