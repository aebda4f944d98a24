#include "pipeline/records/FrameTiming.h"

#include <algorithm>
#include <cmath>

namespace pipeline {

namespace {
constexpr float kMinFrameInterval = 1.0f / 240.0f;
constexpr float kMaxFrameInterval = 1.0f / 15.0f;

// A host that sends no usable phase gets a clock that stands still instead of NaN in every effect pixel.
float usablePhase(float phase) { return std::isfinite(phase) ? phase : 0.0f; }
}  // namespace

float advanceFrameInterval(double& lastFrameTime, double now) {
    float interval = kDefaultFrameInterval;
    if (lastFrameTime >= 0.0 && lastFrameTime < now)
        interval = std::clamp(static_cast<float>(now - lastFrameTime), kMinFrameInterval, kMaxFrameInterval);
    lastFrameTime = now;
    return interval;
}

float edgeSmoothingFactor(float edgeSmooth, float frameInterval) {
    const float base = 0.9f * edgeSmooth;
    if (!(base > 0.0f)) return 0.0f;
    return std::pow(base, 60.0f * frameInterval);
}

float BarClock::advance(float phase) {
    phase = usablePhase(phase);
    // As a difference: 0.6 to 0.1 is a drop of exactly half a bar in float, where 0.6 - 0.5 is not 0.1.
    if (lastPhase_ - phase > 0.5f) bars_ = bars_ + 1.0f < kBarPeriod ? bars_ + 1.0f : 0.0f;
    lastPhase_ = phase;
    return bars_ + phase;
}

}  // namespace pipeline
