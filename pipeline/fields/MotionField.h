// The motion field: where the picture moves, on the field grid, with a fading history. Read by effect code
// as motionField and by the debris simulation.
#pragma once

#include "kit/ScreenQuad.h"
#include "pipeline/groundwork/PassProgram.h"
#include "pipeline/groundwork/PingPong.h"
#include "pipeline/records/WarmUp.h"

namespace pipeline {

class MotionField {
public:
    struct Inputs {
        GLuint input = 0;  // premultiplied picture filling 0..maxUV of the texture
        float maxU = 1.0f, maxV = 1.0f;
        float sens = 0.5f;   // Motion_Sens
        float decay = 0.9f;  // per frame (decayPerFrame of Motion_Decay)
    };

    bool compile();
    void release() { program_.release(); }
    bool ready() const { return program_.ready(); }

    // Draws the pair's older target from the input and the newest, flips, counts the warm-up down.
    // Leaves the viewport at the pair's size.
    void run(const kit::ScreenQuad& quad, PingPong& pair, const Inputs& in, WarmUp& warmUp) const;

private:
    PassProgram program_;
    struct {
        GLint inputTexture = -1, prevTex = -1, maxUV = -1, fieldTexel = -1, sens = -1, decay = -1, warm = -1;
    } loc_;
};

}  // namespace pipeline
