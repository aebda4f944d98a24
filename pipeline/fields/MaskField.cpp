/*
 * Compiles the mask field's shader variants from two texts and runs them each frame on the field
 * grid. run sets the viewport to the grid, draws the downsample into the framebuffer the grid
 * picks, and outside Full Frame blurs horizontally into the blur target, then vertically into the
 * mask field's older target, smoothing against the newest. Only after these draws do the mask
 * field pair and, with motion, the motion pair flip. Each warm-up is read before it counts down.
 */
#include "pipeline/fields/MaskField.h"

#include <optional>

#include "kit/FrameBindings.h"
#include "kit/Scoped.h"
#include "pipeline/fields/FieldSource.h"

namespace pipeline {

extern const char* const kMaskDownsample;
extern const char* const kMaskBlur;

bool MaskField::Downsample::compile(const char* defines) {
    return program.compile(fieldSource(kMaskDownsample, defines).c_str(), u);
}

bool MaskField::Blur::compile(const char* defines) {
    return program.compile(fieldSource(kMaskBlur, defines).c_str(), u);
}

bool MaskField::compileDownsample() {
    // Index 0 is plain and index 1 is Full Frame, matching the (full ? 1 : 0) part of the index
    // downsample computes; && stops at the first failure.
    return downsample_[0].compile("") && downsample_[1].compile("#define FX_FULL_FRAME 1\n");
}

bool MaskField::compileMotion() {
    // Indices 2 and 3 add the motion switch, matching the +2 that downsample adds when a Motion is
    // passed.
    return downsample_[2].compile("#define FX_MOTION 1\n") &&
           downsample_[3].compile("#define FX_FULL_FRAME 1\n#define FX_MOTION 1\n");
}

bool MaskField::compileBlur() {
    // The vertical pass reads along y; horizontal_ keeps the default axis (1, 0).
    vertical_.axisX = 0;
    vertical_.axisY = 1;
    return horizontal_.compile("") && vertical_.compile("#define FX_VERTICAL 1\n");
}

void MaskField::release() {
    for (Downsample& d : downsample_) d.program.release();
    horizontal_.program.release();
    vertical_.program.release();
}

void MaskField::downsample(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, FieldGrid& grid, const Inputs& in, float warm, bool full,
                           const Motion* motion) {
    // Example: Full Frame with motion picks index 3, plain with neither picks 0. Indices 2 and 3
    // are usable only after compileMotion has succeeded.
    const Downsample& d = downsample_[(full ? 1 : 0) + (motion ? 2 : 0)];
    kit::RestoringFramebuffer fb(bindings, grid.downsampleFramebuffer(full, motion != nullptr));
    kit::ResettingProgram program(d.program.id());
    const Downsample::Uniforms& u = d.u;
    kit::ResettingTexture input(bindings, u.inputTexture.unit(), in.input);
    // Emplaced only for the variants that read them, so units 1 and 3 are bound just when the
    // shader samples them.
    std::optional<kit::ResettingTexture> fieldPrev, motionPrev;
    u.maxUV.set(in.maxU, in.maxV);
    u.fieldTexel.set(1.0f / static_cast<float>(grid.width()), 1.0f / static_cast<float>(grid.height()));
    u.maskMode.set(in.maskMode);
    u.lumaKey.set(in.lumaKey);
    // At Full Frame the downsample writes the finished field itself, so it takes the previous
    // field and the smoothing values the vertical blur otherwise takes.
    if (full) {
        fieldPrev.emplace(bindings, u.fieldPrev.unit(), grid.maskField().newest().texture());
        u.amin.set(in.amin);
        u.warm.set(warm);
    }
    if (motion) {
        motionPrev.emplace(bindings, u.motionPrev.unit(), grid.motion().newest().texture());
        u.sens.set(motion->sens);
        u.decay.set(motion->decay);
        // Without a motion warm-up the shader is given a warm value of 0.
        u.motionWarm.set(motion->warmUp ? motion->warmUp->warm() : 0.0f);
    }
    quad.draw();
}

void MaskField::blur(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const Blur& pass, const RenderTarget& dst, GLuint src, GLuint prev,
                     float amin, float warm) {
    kit::RestoringFramebuffer fb(bindings, dst.framebuffer());
    kit::ResettingProgram program(pass.program.id());
    const Blur::Uniforms& u = pass.u;
    kit::ResettingTexture source(bindings, u.src.unit(), src);
    std::optional<kit::ResettingTexture> fieldPrev;
    u.axis.setInt(pass.axisX, pass.axisY);
    // Only the vertical blur passes a previous field; the horizontal pass passes 0, so it binds no
    // fieldPrev and sets no smoothing uniforms.
    if (prev) {
        fieldPrev.emplace(bindings, u.fieldPrev.unit(), prev);
        u.amin.set(amin);
        u.warm.set(warm);
    }
    quad.draw();
}

void MaskField::run(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, FieldGrid& grid, const Inputs& in, WarmUp& warmUp,
                    const Motion* motion) {
    const bool full = fullFrame(in.maskMode);
    PingPong& field = grid.maskField();
    glViewport(0, 0, grid.width(), grid.height());
    downsample(bindings, quad, grid, in, warmUp.warm(), full, motion);
    if (!full) {
        // Reads the mask target the downsample just wrote; outside Full Frame the downsample draws
        // there, not into the field.
        blur(bindings, quad, horizontal_, grid.blur(), grid.mask().texture(), 0, 0.0f, 0.0f);
        // Writes the field's older target while reading its newest as the previous field; the flip
        // below then makes the result the newest.
        blur(bindings, quad, vertical_, field.older(), grid.blur().texture(), field.newest().texture(), in.amin, warmUp.warm());
    }
    // The flips come after every draw, so each draw above reads the previous frame's newest
    // targets.
    field.flip();
    warmUp.countDown();
    if (motion) {
        grid.motion().flip();
        if (motion->warmUp) motion->warmUp->countDown();
    }
}

}  // namespace pipeline
