// The targets of the 480-column field grid: mask and blur working targets, the mask field, motion,
// physics and spring pairs and the inertia target, all RGBA16F, and the physics pass's padded RGBA32F
// gradient target, created and cleared together. The physics
// and spring pairs are joined: one framebuffer per selector writes both older targets.
#pragma once

#include "pipeline/records/FrameState.h"
#include "pipeline/groundwork/PingPong.h"

namespace pipeline {

class FieldGrid {
public:
    // Pairs of the shared physics selector.
    // Also the colour attachment (and fragment output) each is written through.
    static constexpr size_t kPhysicsPair = 0;  // rg body velocity, ba spring displacement (uv)
    static constexpr size_t kSpringPair = 1;   // rg spring velocity, b and a the previous body signal
    // Texels of padding on each side of the physics gradient target: the physics window reaches 3 texels.
    static constexpr int kGradientPad = 3;

    // Nothing to do when the grid has this height and every target of the set exists; otherwise
    // re-creates the set in its fixed order, restarting the warm-ups of the mask smoothing, motion and
    // physics and forgetting the last frame time. Restores the viewport. False when a target cannot be made.
    bool ensure(int height, bool motionField, bool genericInertia, FrameState& state);
    void release();

    int width() const { return width_; }
    int height() const { return height_; }

    RenderTarget& mask() { return mask_; }
    RenderTarget& blur() { return blur_; }
    PingPong& maskField() { return maskField_; }
    PingPong& motion() { return motion_; }
    PingPongSet<2>& physics() { return physics_; }
    RenderTarget& inertia() { return inertia_; }
    RenderTarget& gradient() { return gradient_; }
    const PingPong& maskField() const { return maskField_; }
    const PingPong& motion() const { return motion_; }
    const PingPongSet<2>& physics() const { return physics_; }
    const RenderTarget& inertia() const { return inertia_; }

    // Where the mask downsample draws: the mask target, or at Scope "Full Frame" the mask field's older
    // target; with `motion` also the motion pair's older target on colour attachment 1.
    GLuint downsampleFramebuffer(bool fullFrame, bool motion) const;

    // Forgets the selectors (clean-up).
    void resetSelectors();

private:
    bool complete(bool motionField, bool genericInertia) const;
    bool build(int height, bool motionField, bool genericInertia, FrameState& state);
    void releaseJoint();

    int width_ = 0;
    int height_ = 0;
    RenderTarget mask_;
    RenderTarget blur_;
    PingPong maskField_;
    PingPong motion_;
    PingPongSet<2> physics_;
    RenderTarget inertia_;
    RenderTarget gradient_;  // RGBA32F, padded: the physics pass's per-texel differences
    // The downsample with the motion field: [motion selector] over the mask target, and
    // [2 + 2 x mask field selector + motion selector] over the mask field.
    GLuint withMotion_[6] = {0, 0, 0, 0, 0, 0};
};

}  // namespace pipeline
