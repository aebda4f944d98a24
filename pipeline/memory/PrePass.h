// The pre pass: the smooth, expensive part of an effect (its fxPre) drawn once per frame into a smaller
// target, which the state and effect passes read as preTex. Nothing is kept between frames.
#pragma once

#include "kit/FrameBindings.h"
#include "kit/ScreenQuad.h"
#include "pipeline/effect/EffectInputs.h"
#include "pipeline/effect/EffectProgram.h"
#include "pipeline/groundwork/RenderTarget.h"
#include "pipeline/records/FrameFeatures.h"
#include "pipeline/records/FrameSizes.h"

namespace pipeline {

class PrePass {
public:
    // The effect's pre variant, compiled behind the kit's prelude.
    bool compile(const kit::Plugin& plugin, const std::string& source, const std::vector<std::string>& declared) {
        return program_.compile(plugin, source, declared);
    }
    // Program and target; the recorded size returns to 0 x 0.
    void release();

    // The target at `size` in `format`, re-made when either changed or it is missing. False when it cannot
    // be made: the pass is skipped and the next frame tries again.
    bool ensure(Size size, GLenum format);
    // One draw over the whole target with what the frame hands every program made from the effect text:
    // resolution is the render size, preTexel one pre texel. Leaves the viewport at the pre size.
    void run(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const kit::Plugin& plugin, const EffectInputs& in, Size renderSize) const;

    // preTex and preTexel for a later pass (texture 0 and no preTexel without a target).
    void giveTo(EffectInputs& in) const;

    bool exists() const { return target_.exists(); }
    const EffectProgram& program() const { return program_; }
    Size size() const { return {target_.width(), target_.height()}; }
    const RenderTarget& target() const { return target_; }

private:
    EffectProgram program_;
    RenderTarget target_;
};

}  // namespace pipeline
