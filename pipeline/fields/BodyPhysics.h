// Body physics on the field grid: body velocity and an inertial spring, from the mask field. Effect code
// reads the physics pair as physField; the spring pair carries the spring velocity and last frame's body
// signal. Both pairs flip together.
#pragma once

#include "kit/ScreenQuad.h"
#include "pipeline/groundwork/PassProgram.h"
#include "pipeline/fields/FieldGrid.h"
#include "pipeline/records/WarmUp.h"

namespace pipeline {

class BodyPhysics {
public:
    bool compile();
    void release() { program_.release(); }
    bool ready() const { return program_.ready(); }

    // One draw from the newest targets into both older ones (the pairs must be joined): physics and spring
    // together; then the shared selector flips and the warm-up counts down. `maskField` is the newest mask
    // field; dt in seconds; inertia is the Inertia parameter. Leaves the viewport at the targets' size.
    // Does nothing while the pairs are not joined.
    void run(const kit::ScreenQuad& quad, PingPongSet<2>& pairs, GLuint maskField, float dt, float inertia,
             WarmUp& warmUp) const;

private:
    PassProgram program_;
    struct {
        GLint fieldTex = -1, physTex = -1, physVTex = -1, fieldTexel = -1, dt = -1, warm = -1, inertia = -1;
    } loc_;
};

}  // namespace pipeline
