// Body physics on the field grid: body velocity and an inertial spring, from the mask field. Effect code
// reads the physics pair as physField; the spring pair carries the spring velocity and last frame's body
// signal. Both pairs flip together. A pre-pass forms the body signal's differences once per texel into the
// padded gradient target (FieldGrid::kGradientPad), which the physics window then reads once per point.
#pragma once

#include "kit/ScreenQuad.h"
#include "pipeline/groundwork/PassProgram.h"
#include "pipeline/fields/FieldGrid.h"
#include "pipeline/records/WarmUp.h"

namespace pipeline {

class BodyPhysics {
public:
    bool compile();
    void release();
    bool ready() const { return program_.ready() && gradientProgram_.ready(); }

    // The gradient pre-pass into `gradient` (RGBA32F, the pairs' size plus FieldGrid::kGradientPad on every
    // side), then one draw from the newest targets into both older ones (the pairs must be joined): physics
    // and spring together; then the shared selector flips and the warm-up counts down. `maskField` is the
    // newest mask field; dt in seconds; inertia is the Inertia parameter. Leaves the viewport at the
    // targets' size. Does nothing while the pairs are not joined or the gradient target does not fit them.
    void run(const kit::ScreenQuad& quad, PingPongSet<2>& pairs, const RenderTarget& gradient, GLuint maskField,
             float dt, float inertia, WarmUp& warmUp) const;

private:
    PassProgram program_;
    PassProgram gradientProgram_;
    struct {
        GLint fieldTex = -1, physTex = -1, physVTex = -1, gradTex = -1, fieldTexel = -1, gradTexel = -1, pad = -1,
              dt = -1, warm = -1, inertia = -1;
    } loc_;
    struct {
        GLint fieldTex = -1, physVTex = -1, fieldTexel = -1, pad = -1, dt = -1;
    } gradientLoc_;
};

}  // namespace pipeline
