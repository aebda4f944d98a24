/*
 * Keeps the ping-pong pair, its recorded size and its clock in step. ensure runs each frame before
 * run: it re-makes or clears the pair and sets stateDt. run iterates the state program over the
 * pair, and giveTo hands the newest target onward. exists() needs both a nonzero recorded size and
 * a complete pair, so after a failed creation run and giveTo do nothing with it.
 */
#include "pipeline/memory/StatePass.h"

#include <algorithm>

#include "kit/FrameBindings.h"

namespace pipeline {

void StatePass::release() {
    program_.release();
    pair_.release();
    pair_.resetSelector();
    size_ = Size();
    clock_.reset();
}

void StatePass::clearPair() {
    clearToZero(pair_.at(0, 0));
    clearToZero(pair_.at(0, 1));
}

bool StatePass::ensure(Size size, double now) {
    // With an unchanged, complete pair only the clock decides: a restart zeroes both targets.
    if (size == size_ && pair_.complete()) {
        if (clock_.advance(now)) {
            clock_.restart(now);
            clearPair();
        }
        return true;
    }
    pair_.release();
    // Cleared before creating, so a failure on either target leaves exists() false.
    size_ = Size();
    if (!pair_.at(0, 0).create(size.width, size.height, GL_RGBA16F) ||
        !pair_.at(0, 1).create(size.width, size.height, GL_RGBA16F)) {
        pair_.release();
        // No restart on failure; the clock keeps counting so the frame that finally makes the pair
        // starts from a fresh restart.
        clock_.skip(now);
        return false;
    }
    size_ = size;
    clock_.restart(now);
    clearPair();
    return true;
}

void StatePass::run(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const kit::Plugin& plugin, const EffectInputs& in, Size resolution,
                    int iterations, bool bindPre, GLuint pre, Size preSize) {
    if (!exists() || !program_.ready()) return;
    EffectInputs x = in;
    x.resolutionX = static_cast<float>(resolution.width);
    x.resolutionY = static_cast<float>(resolution.height);
    if (bindPre) x.give(EffectSampler::Pre, pre);
    // A pre size of 0 on either side is taken as 1, so the division never reaches zero.
    if (pre)
        x.preTexel = EffectInputs::Texel{1.0f / static_cast<float>(preSize.width > 0 ? preSize.width : 1),
                                         1.0f / static_cast<float>(preSize.height > 0 ? preSize.height : 1)};
    // The texel and stateDt are set once and stay the same for every iteration of this frame.
    x.state = EffectInputs::State{{1.0f / static_cast<float>(size_.width), 1.0f / static_cast<float>(size_.height)},
                                  clock_.dt()};
    glViewport(0, 0, size_.width, size_.height);
    // At least one pass even for 0 or negative iterations. With 3 passes the targets alternate as
    // write B, write A, write B, so the third pass reads what the second wrote.
    for (int i = 0; i < std::max(1, iterations); ++i) {
        {
            // The inner scope restores the framebuffer binding before the flip swaps which target
            // is newest.
            kit::RestoringFramebuffer fb(bindings, pair_.older().framebuffer());
            x.give(EffectSampler::State, pair_.newest().texture());
            x.stateIter = i;
            program_.draw(bindings, quad, plugin, x);
        }
        pair_.flip();
    }
}

void StatePass::giveTo(EffectInputs& in) const {
    in.give(EffectSampler::State, exists() ? pair_.newest().texture() : 0);
    if (exists())
        in.state = EffectInputs::State{{1.0f / static_cast<float>(size_.width), 1.0f / static_cast<float>(size_.height)},
                                       clock_.dt()};
}

}  // namespace pipeline
