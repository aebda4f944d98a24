// Input stabilisation: the first pass of the frame smooths the input's alpha over time and recovers the
// colour of texels whose alpha has almost vanished, into an RGBA8 pair at the stabilisation size. Its newest
// target then stands in for the host's input texture, with the same maxUV.
#pragma once

#include "kit/FrameBindings.h"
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
    // The variant that also writes the reveal's change test; compiled once, on the first frame that wants
    // the reveal. A failure sets `failed` and is not retried while it stays set.
    bool ensureChangeProgram(bool& failed);
    // Programs and pair; the recorded size returns to 0 x 0.
    void release();

    // Re-creates the pair when the size changed or a target is missing (Recreated); Failed leaves no pair.
    Pair ensurePair(Size size);
    // With the reveal: the framebuffer over the older target (colour attachment 0) and the reveal's change
    // target (1), and the luma change that counts (revealThreshold).
    struct Change {
        GLuint framebuffer = 0;
        float thr = 0.074f;
    };
    // Draws the older target from `hostInput` and the newest, flips, counts the warm-up down. Leaves the
    // viewport at the pair's size. With `change` (its program ready) the change test is written too.
    void run(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, GLuint hostInput, float amin, WarmUp& warmUp,
             const Change* change = nullptr);

    const PingPong& pair() const { return pair_; }
    Size size() const { return size_; }
    GLuint stabilised() const { return pair_.newest().texture(); }

private:
    struct Program {
        struct Uniforms : kit::UniformTable {
            kit::Sampler inputTexture{*this, "inputTexture", 0};
            kit::Sampler prevTex{*this, "prevTex", 1};
            kit::Uniform amin{*this, "amin"};
            kit::Uniform warm{*this, "warm"};
            kit::Uniform thr{*this, "thr"};
        };
        PassProgram program;
        Uniforms u;
        bool compile(const char* defines);
    };
    Program program_;
    Program changeProgram_;
    PingPong pair_;
    Size size_;
};

}  // namespace pipeline
