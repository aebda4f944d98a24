#include "pipeline/frame/OutputCopy.h"

#include "kit/Scoped.h"

namespace pipeline {

extern const char* const kOutputCopy;

bool OutputCopy::compile() {
    return program_.compile(kOutputCopy, u_);
}

void OutputCopy::draw(const kit::ScreenQuad& quad, GLuint source) const {
    kit::ResettingProgram program(program_.id());
    kit::ResettingTexture t0(u_.src.unit(), source);
    quad.draw();
}

}  // namespace pipeline
