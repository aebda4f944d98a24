// Input stabilisation: the first pass of the frame smooths the input's alpha over time and recovers the
// colour of texels whose alpha has almost vanished, into an RGBA8 pair at the stabilisation size. Its newest
// target then stands in for the host's input texture, with the same maxUV.
#pragma once

#include "kit/ScreenQuad.h"
#include "pipeline/records/FrameSizes.h"
#include "pipeline/groundwork/PassProgram.h"
#include "pipeline/groundwork/PingPong.h"
#include "pipeline/records/WarmUp.h"

namespace pipeline {

class Stabilisation {
public:
    enum class Pair { Ready, Recreated, Failed };

    bool compile();
    // Program and pair; the recorded size returns to 0 x 0.
    void release();

    // Re-creates the pair when the size changed or a target is missing (Recreated); Failed leaves no pair.
    Pair ensurePair(Size size);
    // Draws the older target from `hostInput` and the newest, flips, counts the warm-up down. Leaves the
    // viewport at the pair's size.
    void run(const kit::ScreenQuad& quad, GLuint hostInput, float amin, WarmUp& warmUp);

    const PingPong& pair() const { return pair_; }
    Size size() const { return size_; }
    GLuint stabilised() const { return pair_.newest().texture(); }

private:
    PassProgram program_;
    struct {
        GLint inputTexture = -1, prevTex = -1, amin = -1, warm = -1;
    } loc_;
    PingPong pair_;
    Size size_;
};

}  // namespace pipeline
