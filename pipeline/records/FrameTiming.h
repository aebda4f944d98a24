// Time-based rules of the frame: the frame interval, the edge-smoothing factor and the bar clock.
#pragma once

namespace pipeline {

constexpr float kDefaultFrameInterval = 1.0f / 60.0f;

// Seconds between frames of host time, clamped to [1/240, 1/15]; 1/60 when there is no earlier frame
// (last < 0) or the host time did not advance. Updates `lastFrameTime` to `now`.
float advanceFrameInterval(double& lastFrameTime, double now);

// (0.9 x Edge_Smooth) raised to 60 x frame interval: the share of the old value a slowly changing texel
// keeps per frame, the same per second at any frame rate. Non-positive Edge_Smooth gives 0.
float edgeSmoothingFactor(float edgeSmooth, float frameInterval);

// Whole bars counted from wraps of the host's bar phase, modulo kBarPeriod: beatClock, a float, then keeps
// 2^-13 bar or better at any age (a quarter of a millisecond at 120 BPM), and loops of 1, 2, 4 ... 1024 bars
// close across the wrap.
class BarClock {
public:
    static constexpr float kBarPeriod = 1024.0f;

    // The frame's step, once before the first program made from the effect text: a drop of the phase by more
    // than half a bar counts a bar. Returns beatClock.
    float advance(float phase);
    float bars() const { return bars_; }
    void reset() {
        bars_ = 0.0f;
        lastPhase_ = 0.0f;
    }

private:
    float bars_ = 0.0f;  // whole bars, 0 .. kBarPeriod - 1
    float lastPhase_ = 0.0f;
};

}  // namespace pipeline
