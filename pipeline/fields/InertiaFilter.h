// The inertia filter: for large outputs the spring displacement is low-passed once per frame on the field
// grid into the inertia target, which the effect program then reads as inertiaField instead of taking
// nine taps per pixel itself.
#pragma once

#include "kit/FrameBindings.h"
#include "kit/ScreenQuad.h"
#include "pipeline/groundwork/PassProgram.h"
#include "pipeline/groundwork/RenderTarget.h"

namespace pipeline {

class InertiaFilter {
public:
    bool compile();
    void release() { program_.release(); }
    bool ready() const { return program_.ready(); }

    // Into `dst` at its size from the newest physics target. aspYX = viewport height / max(1, width).
    // Leaves the viewport at the target's size.
    void run(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const RenderTarget& dst, GLuint physics, float aspYX) const;

private:
    struct Uniforms : kit::UniformTable {
        kit::Sampler physTex{*this, "physTex", 0};
        kit::Uniform aspYX{*this, "aspYX"};
    };
    PassProgram program_;
    Uniforms u_;
};

// The aspect the filter's disc needs to be round on screen.
float inertiaAspect(int viewportWidth, int viewportHeight);

}  // namespace pipeline
