// The reveal field: where the stabilised input moves, at the stabilisation size, with a fading trail. The
// effect program's wrapper reads it as revealField to show the effect only where the picture moves.
// The stabilisation pass writes each texel's change test into this field's change target (through a
// framebuffer per stabilisation selector made here); the reveal pass counts the 3 x 3 blocks from it.
// The program is compiled on the first frame that wants the reveal; the pair is made when missing.
#pragma once

#include "kit/FrameBindings.h"
#include "kit/ScreenQuad.h"
#include "pipeline/records/FrameSizes.h"
#include "pipeline/groundwork/PassProgram.h"
#include "pipeline/groundwork/PingPong.h"
#include "pipeline/records/WarmUp.h"

namespace pipeline {

// The luma change that counts, from Motion_Sens: 0.14 at 0, 0.03 at 1.
float revealThreshold(float motionSens);

class RevealField {
public:
    enum class Pair { Ready, Created, Failed };

    // Compiles once; a failure sets `failed` and is not retried while it stays set.
    bool ensureProgram(bool& failed);
    bool ready() const { return program_.ready(); }

    // Makes the pair and the change target at the stabilisation pair's size when a target is missing or
    // its size differs, the pair cleared to zero so a new pair starts without a trail. Must be made again
    // whenever the stabilisation pair is (releasePair). Failed leaves no pair.
    Pair ensurePair(const PingPong& stabilised);
    // The pair only (the stabilisation size changed); made again on the next frame that wants it.
    void releasePair();
    // Program and pair; the selector starts over.
    void release();

    // Where the stabilisation pass draws while its selector is `stabSelector`: its older target and the
    // change target.
    GLuint changeFramebuffer(int stabSelector) const { return joint_[stabSelector & 1]; }

    struct Inputs {
        float decay = 0.92f;  // per frame
        float warm = 0.0f;    // 1 only when this pass and the stabilisation are both warm
    };
    // Draws the older target from this frame's change test, flips, counts `warmUp` down. Leaves the viewport
    // at the pair's size.
    void run(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const Inputs& in, WarmUp& warmUp);

    const PingPong& pair() const { return pair_; }
    const RenderTarget& change() const { return change_; }
    bool exists() const { return pair_.complete(); }
    GLuint newest() const { return pair_.newest().texture(); }

private:
    struct Uniforms : kit::UniformTable {
        kit::Sampler changeTex{*this, "changeTex", 0};
        kit::Sampler histTex{*this, "histTex", 6};  // the effect's unit for the reveal field
        kit::Uniform texel{*this, "texel"};
        kit::Uniform decay{*this, "decay"};
        kit::Uniform warm{*this, "warm"};
    };
    PassProgram program_;
    Uniforms u_;
    PingPong pair_;
    RenderTarget change_;      // RGBA8, r: this frame's change test per texel
    GLuint joint_[2] = {0, 0};  // by stabilisation selector: its older target and change_
};

}  // namespace pipeline
