/*
 * Owns the pre program and its single target. ensure sizes the target each frame before run draws
 * the effect's fxPre into it. giveTo then hands the texture to the state and effect passes. No
 * contents are read back or kept.
 */
#include "pipeline/memory/PrePass.h"

#include "kit/FrameBindings.h"

namespace pipeline {

void PrePass::release() {
    program_.release();
    target_.release();
}

// Keeps the target only when size and format both match; otherwise it releases first, so no target
// survives at a stale size or format.
bool PrePass::ensure(Size size, GLenum format) {
    if (target_.exists() && target_.width() == size.width && target_.height() == size.height &&
        target_.format() == format)
        return true;
    target_.release();
    return target_.create(size.width, size.height, format);
}

void PrePass::run(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const kit::Plugin& plugin, const EffectInputs& in,
                  Size renderSize) const {
    if (!target_.exists() || !program_.ready()) return;
    // The previous framebuffer binding comes back when fb leaves scope, but the viewport is not
    // restored.
    kit::RestoringFramebuffer fb(bindings, target_.framebuffer());
    glViewport(0, 0, target_.width(), target_.height());
    // A copy, so the resolution and preTexel overrides stay out of the caller's inputs.
    EffectInputs x = in;
    x.resolutionX = static_cast<float>(renderSize.width);
    x.resolutionY = static_cast<float>(renderSize.height);
    x.preTexel = EffectInputs::Texel{1.0f / static_cast<float>(target_.width()), 1.0f / static_cast<float>(target_.height())};
    // Not cleared first: the draw covers every texel.
    program_.draw(bindings, quad, plugin, x);
}

void PrePass::giveTo(EffectInputs& in) const {
    in.give(EffectSampler::Pre, target_.texture());
    if (target_.exists())
        in.preTexel = EffectInputs::Texel{1.0f / static_cast<float>(target_.width()), 1.0f / static_cast<float>(target_.height())};
}

}  // namespace pipeline
