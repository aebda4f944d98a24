/*
 * Decides each frame, from the host time alone, when echo slots are captured, which slot each echo
 * sampler reads, and the state pass's interval and restarts. EchoSchedule::advance runs once per
 * frame before slotFor and age, because it moves the write index and capture times they read.
 * StateClock::advance only reports a restart, which the caller answers with restart; skip covers
 * frames where the pair could not be made.
 */
#include "pipeline/memory/MemoryTiming.h"

#include <algorithm>
#include <cmath>

namespace pipeline {

namespace {
constexpr double kEchoRefillGap = 1.5;  // seconds
constexpr double kStateRestartGap = 1.0;
constexpr float kMinStateDt = 1.0f / 240.0f;
constexpr float kMaxStateDt = 1.0f / 15.0f;

// The lower bound of 1 keeps the ring modulo from dividing by zero when depth is 0.
int usableDepth(int depth) { return std::clamp(depth, 1, EchoSchedule::kMaxSlots); }
float clampStateDt(double gap) { return std::clamp(static_cast<float>(gap), kMinStateDt, kMaxStateDt); }
}  // namespace

EchoSchedule::Step EchoSchedule::advance(double now, float interval, int depth, bool recreated) {
    if (!std::isfinite(now)) return {};
    depth = usableDepth(depth);
    // A refill stamps every used slot with the same time, so all echoes start out identical and 0
    // seconds old.
    bool refill = lastCapture_ < 0.0 || recreated;
    if (!refill) {
        const double gap = now - lastCapture_;
        refill = gap < 0.0 || gap > kEchoRefillGap;
        // In the interval's own precision: at 60 frames per second and 0.1 s, every sixth frame captures
        // rather than a double's rounding deciding between the sixth and the seventh.
        if (!refill && !(static_cast<float>(gap) >= interval)) return {};
    }
    Step step;
    if (refill) {
        for (int s = 0; s < depth; ++s) captureTime_[s] = now;
        writeIndex_ = 0;
        step.capture = Capture::Refill;
    } else {
        // The depth may have shrunk since the last frame: an index of 3 with a new depth of 2
        // writes slot 1.
        writeIndex_ = std::clamp(writeIndex_, 0, depth - 1);
        step.capture = Capture::One;
        step.slot = writeIndex_;
        captureTime_[writeIndex_] = now;
        writeIndex_ = (writeIndex_ + 1) % depth;
    }
    lastCapture_ = now;
    return step;
}

int EchoSchedule::slotFor(int i, int depth) const {
    depth = usableDepth(depth);
    const int back = std::min(std::max(i, 0), depth - 1);
    // The double modulo corrects the negative remainders of C++ %. Example with write index 2 and
    // depth 4: sampler 0 gets slot 1 (newest) and sampler 3 gets (-2 mod 4) = slot 2 (oldest).
    // With depth 2, sampler 3 is clamped to back 1.
    return ((writeIndex_ - 1 - back) % depth + depth) % depth;
}

float EchoSchedule::age(int slot, double now) const {
    const double a = now - captureTime_[std::clamp(slot, 0, kMaxSlots - 1)];
    return a > 0.0 && std::isfinite(a) ? static_cast<float>(a) : 0.0f;
}

bool StateClock::advance(double now) {
    if (!std::isfinite(now)) {
        dt_ = kDefaultStateDt;
        return false;
    }
    const double gap = now - last_;
    // On a restart neither last_ nor dt_ changes here; restart sets both.
    if (last_ < 0.0 || gap < 0.0 || gap > kStateRestartGap) return true;
    dt_ = clampStateDt(gap);
    last_ = now;
    return false;
}

void StateClock::restart(double now) {
    dt_ = kDefaultStateDt;
    if (std::isfinite(now)) last_ = now;
}

void StateClock::skip(double now) {
    if (!std::isfinite(now)) {
        dt_ = kDefaultStateDt;
        return;
    }
    const double gap = now - last_;
    // Outside the restart window the interval falls back to 1/60, but last_ still moves on so the
    // next frame measures from now.
    dt_ = last_ >= 0.0 && gap >= 0.0 && gap <= kStateRestartGap ? clampStateDt(gap) : kDefaultStateDt;
    last_ = now;
}

}  // namespace pipeline
