// What the frame pipeline keeps from one frame to the next, besides its render targets.
#pragma once

#include "pipeline/records/FrameSizes.h"
#include "pipeline/records/FrameTiming.h"
#include "pipeline/records/WarmUp.h"

namespace pipeline {

struct FrameState {
    BarClock bars;
    double lastFrameTime = -1.0;  // host seconds; negative: no earlier frame
    float frameInterval = kDefaultFrameInterval;  // seconds, what the passes read as dt
    bool stabActive = false;    // the stab pass ran in the previous frame
    bool revealActive = false;  // the reveal was wanted in the previous frame
    WarmUp stab, reveal, maskSmooth, motion, physics;
    bool revealCompileFailed = false;
    bool outputCopyCompileFailed = false;
    Size scaledTarget;  // 0 x 0 when the effect pass draws at full size

    void reset() { *this = FrameState(); }
};

}  // namespace pipeline
