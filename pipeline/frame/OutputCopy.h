// The output copy: draws the scaled effect target over the host's viewport, upscaling by linear filtering.
// Compiled lazily, on the first frame that renders below full scale.
#pragma once

#include "kit/FrameBindings.h"
#include "kit/ScreenQuad.h"
#include "pipeline/groundwork/PassProgram.h"

namespace pipeline {

class OutputCopy {
public:
    bool compile();
    void release() { program_.release(); }
    bool ready() const { return program_.ready(); }
    // Into whatever framebuffer is bound, at the viewport in force.
    void draw(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, GLuint source) const;

private:
    struct Uniforms : kit::UniformTable {
        kit::Sampler src{*this, "src", 0};
    };
    PassProgram program_;
    Uniforms u_;
};

}  // namespace pipeline
