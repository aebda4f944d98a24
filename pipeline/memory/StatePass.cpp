#include "pipeline/memory/StatePass.h"

#include <algorithm>

#include "kit/Scoped.h"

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
    if (size == size_ && pair_.complete()) {
        if (clock_.advance(now)) {
            clock_.restart(now);
            clearPair();
        }
        return true;
    }
    pair_.release();
    size_ = Size();
    if (!pair_.at(0, 0).create(size.width, size.height, GL_RGBA16F) ||
        !pair_.at(0, 1).create(size.width, size.height, GL_RGBA16F)) {
        pair_.release();
        clock_.skip(now);
        return false;
    }
    size_ = size;
    clock_.restart(now);
    clearPair();
    return true;
}

void StatePass::run(const kit::ScreenQuad& quad, const MemoryInputs& in, Size resolution, int iterations,
                    bool bindPre, GLuint pre, Size preSize) {
    if (!exists() || !program_.ready()) return;
    VariantExtras x;
    x.resolution = resolution;
    x.bindPre = bindPre;
    x.preTex = pre;
    x.preSize = preSize;
    x.stateSize = size_;
    x.stateDt = clock_.dt();
    glViewport(0, 0, size_.width, size_.height);
    for (int i = 0; i < std::max(1, iterations); ++i) {
        {
            kit::RestoringFramebuffer fb(pair_.older().framebuffer());
            x.stateTex = pair_.newest().texture();
            x.stateIter = i;
            program_.draw(quad, in, x);
        }
        pair_.flip();
    }
}

void StatePass::bindForEffect(const EffectUniforms& u) const {
    glActiveTexture(GL_TEXTURE0 + unit::kState);
    glBindTexture(GL_TEXTURE_2D, exists() ? pair_.newest().texture() : 0);
    if (!exists()) return;
    glUniform2f(u.stateTexel, 1.0f / static_cast<float>(size_.width), 1.0f / static_cast<float>(size_.height));
    glUniform1f(u.stateDt, clock_.dt());
}

void StatePass::unbindFromEffect() {
    glActiveTexture(GL_TEXTURE0 + unit::kState);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace pipeline
