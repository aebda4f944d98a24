// The reveal field: where the stabilised input moves, at the stabilisation size, with a fading trail. The
// effect program's wrapper reads it as revealField to show the effect only where the picture moves.
// The program is compiled on the first frame that wants the reveal; the pair is made when missing.
#pragma once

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

    // Makes the pair at `size` when a target is missing or its size differs, cleared to zero so a new
    // pair starts without a trail. Failed leaves no pair.
    Pair ensurePair(Size size);
    // The pair only (the stabilisation size changed); made again on the next frame that wants it.
    void releasePair();
    // Program and pair; the selector starts over.
    void release();

    struct Inputs {
        GLuint current = 0;   // stabilised frame of this frame
        GLuint previous = 0;  // stabilised frame of the previous frame
        float thr = 0.074f;   // revealThreshold(Motion_Sens)
        float decay = 0.92f;  // per frame
        float warm = 0.0f;    // 1 only when this pass and the stabilisation are both warm
    };
    // Draws the older target, flips, counts `warmUp` down. Leaves the viewport at the pair's size.
    void run(const kit::ScreenQuad& quad, const Inputs& in, WarmUp& warmUp);

    const PingPong& pair() const { return pair_; }
    bool exists() const { return pair_.complete(); }
    GLuint newest() const { return pair_.newest().texture(); }

private:
    PassProgram program_;
    struct {
        GLint curTex = -1, prevTex = -1, histTex = -1, texel = -1, thr = -1, decay = -1, warm = -1;
    } loc_;
    PingPong pair_;
};

}  // namespace pipeline
