// The pre pass: the smooth, expensive part of an effect (its fxPre) drawn once per frame into a smaller
// target, which the state and effect passes read as preTex. Nothing is kept between frames.
#pragma once

#include "pipeline/records/FrameFeatures.h"
#include "pipeline/groundwork/RenderTarget.h"
#include "pipeline/groundwork/VariantProgram.h"

namespace pipeline {

class PrePass {
public:
    // The effect's pre variant, compiled behind the kit's prelude.
    bool compile(const EffectPort& effect, const std::string& source) { return program_.compile(effect, source); }
    // Program and target; the recorded size returns to 0 x 0.
    void release();

    // The target at `size` in `format`, re-made when either changed or it is missing. False when it cannot
    // be made: the pass is skipped and the next frame tries again.
    bool ensure(Size size, GLenum format);
    // One draw over the whole target: resolution is the render size. Leaves the viewport at the pre size.
    void run(const kit::ScreenQuad& quad, const MemoryInputs& in, Size renderSize) const;

    // preTex on unit 4 and preTexel, on the effect program in use (texture 0 and no preTexel without a
    // target); leaves unit 4 active.
    void bindForEffect(const EffectUniforms& u) const;
    static void unbindFromEffect();

    bool exists() const { return target_.exists(); }
    const kit::ShaderProgram& program() const { return program_.program(); }
    Size size() const { return {target_.width(), target_.height()}; }
    const RenderTarget& target() const { return target_; }

private:
    VariantProgram program_;
    RenderTarget target_;
};

}  // namespace pipeline
