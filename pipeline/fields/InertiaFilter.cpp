/*
 * Compiles the inertia filter's program and draws it over a target. run binds the target's
 * framebuffer, sets the viewport to its size, binds the physics texture on the sampler's unit and
 * sets aspYX, then draws one quad while the scoped objects hold the bindings.
 */
#include "pipeline/fields/InertiaFilter.h"

#include <algorithm>

#include "kit/FrameBindings.h"
#include "kit/Scoped.h"

namespace pipeline {

extern const char* const kInertiaFilter;

bool InertiaFilter::compile() {
    return program_.compile(kInertiaFilter, u_);
}

void InertiaFilter::run(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const RenderTarget& dst, GLuint physics, float aspYX) const {
    kit::RestoringFramebuffer fb(bindings, dst.framebuffer());
    glViewport(0, 0, dst.width(), dst.height());
    kit::ResettingProgram program(program_.id());
    kit::ResettingTexture t0(bindings, u_.physTex.unit(), physics);
    u_.aspYX.set(aspYX);
    quad.draw();
}

float inertiaAspect(int viewportWidth, int viewportHeight) {
    // max(1, width) keeps a zero width from dividing by zero; a 1920 x 1080 viewport gives 0.5625.
    return static_cast<float>(viewportHeight) / static_cast<float>(std::max(1, viewportWidth));
}

}  // namespace pipeline
