#include "pipeline/frame/OutputCopy.h"

#include "kit/Scoped.h"

namespace pipeline {

extern const char* const kOutputCopy;

bool OutputCopy::compile() {
    if (!program_.compile(kOutputCopy)) return false;
    src_ = program_.location("src");
    return true;
}

void OutputCopy::draw(const kit::ScreenQuad& quad, GLuint source) const {
    kit::ResettingProgram program(program_.id());
    kit::ResettingTexture t0(0, source);
    glUniform1i(src_, 0);
    quad.draw();
}

}  // namespace pipeline
