/*
 * Compiles the copy program from its fragment source and draws one screen quad sampling a source
 * texture.
 */
#include "pipeline/frame/OutputCopy.h"

#include "kit/FrameBindings.h"
#include "kit/Scoped.h"

namespace pipeline {

extern const char* const kOutputCopy;

bool OutputCopy::compile() {
    return program_.compile(kOutputCopy, u_);
}

void OutputCopy::draw(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, GLuint source) const {
    // Program and source texture are bound for this one draw, on the unit the src sampler names.
    kit::ResettingProgram program(program_.id());
    kit::ResettingTexture t0(bindings, u_.src.unit(), source);
    quad.draw();
}

}  // namespace pipeline
