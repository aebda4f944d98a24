#include "pipeline/fields/InertiaFilter.h"

#include <algorithm>

#include "kit/Scoped.h"

namespace pipeline {

extern const char* const kInertiaFilter;

bool InertiaFilter::compile() {
    if (!program_.compile(kInertiaFilter)) return false;
    physTex_ = program_.location("physTex");
    aspYX_ = program_.location("aspYX");
    return true;
}

void InertiaFilter::run(const kit::ScreenQuad& quad, const RenderTarget& dst, GLuint physics, float aspYX) const {
    kit::RestoringFramebuffer fb(dst.framebuffer());
    glViewport(0, 0, dst.width(), dst.height());
    kit::ResettingProgram program(program_.id());
    kit::ResettingTexture t0(0, physics);
    glUniform1i(physTex_, 0);
    glUniform1f(aspYX_, aspYX);
    quad.draw();
}

float inertiaAspect(int viewportWidth, int viewportHeight) {
    return static_cast<float>(viewportHeight) / static_cast<float>(std::max(1, viewportWidth));
}

}  // namespace pipeline
