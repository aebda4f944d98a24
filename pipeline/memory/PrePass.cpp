#include "pipeline/memory/PrePass.h"

#include "kit/Scoped.h"

namespace pipeline {

void PrePass::release() {
    program_.release();
    target_.release();
}

bool PrePass::ensure(Size size, GLenum format) {
    if (target_.exists() && target_.width() == size.width && target_.height() == size.height &&
        target_.format() == format)
        return true;
    target_.release();
    return target_.create(size.width, size.height, format);
}

void PrePass::run(const kit::ScreenQuad& quad, const MemoryInputs& in, Size renderSize) const {
    if (!target_.exists() || !program_.ready()) return;
    kit::RestoringFramebuffer fb(target_.framebuffer());
    glViewport(0, 0, target_.width(), target_.height());
    VariantExtras x;
    x.resolution = renderSize;
    x.setPreTexel = true;
    x.preSize = size();
    // Not cleared first: the draw covers every texel.
    program_.draw(quad, in, x);
}

void PrePass::bindForEffect(const EffectUniforms& u) const {
    glActiveTexture(GL_TEXTURE0 + unit::kPre);
    glBindTexture(GL_TEXTURE_2D, target_.texture());
    if (target_.exists())
        glUniform2f(u.preTexel, 1.0f / static_cast<float>(target_.width()),
                    1.0f / static_cast<float>(target_.height()));
}

void PrePass::unbindFromEffect() {
    glActiveTexture(GL_TEXTURE0 + unit::kPre);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace pipeline
