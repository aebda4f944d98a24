// The frame clock as the clock probe reports it: the test effect ZizTestFx draws `time` / 4096 (exact in a
// float framebuffer, up to 4096 s), fract(`time`) (exact at any age) and `deltaTime` / 8 + 0.5 (to 5e-7 s).
// Fed pictures at known times of the probe's clock (the host time, or the held real-time clock of the aged
// build), a window counts repeated and skipped times and the largest errors of the `time` step (from its
// fractional part, so a clock of any age reads right) and of `deltaTime`.
#pragma once

#include <cstddef>
#include <vector>

namespace fxshow {

// The clock values one ZizTestFx picture reports.
struct ClockReading {
    double time = 0;       // up to 4096
    double fraction = 0;   // fract(time)
    double deltaTime = 0;
};
ClockReading readClock(const std::vector<float>& rgba, size_t width, size_t height);

struct ClockFigures {
    size_t frames = 0;
    size_t repeated = 0;     // frames whose time did not advance (a wrap aside)
    size_t skipped = 0;      // frames whose time advanced by more than 1.5 frame steps
    double maxStepError = 0;   // seconds: largest |time step - host time step|
    double maxDeltaError = 0;  // seconds: largest |deltaTime - what it should be|
    double maxModelError = 0;  // seconds: largest |time - what fxshow's model of the clock says|
};

class ClockWindow {
public:
    // `hostMode`: deltaTime follows the host clock's rule (no step at a wrap of the 4096 s period or a
    // stand-still, at most 0.25 s); otherwise it is the time since the previous frame. Frames at most 0.5 s
    // apart.
    explicit ClockWindow(bool hostMode) : hostMode_(hostMode) {}
    // One reading of a frame drawn at `seconds` of the probe's clock; `model` is the time fxshow expects.
    void add(const ClockReading& r, double seconds, double model);
    const ClockFigures& figures() const { return f_; }

private:
    bool hostMode_;
    ClockFigures f_;
    bool have_ = false;
    double lastTime_ = 0, lastFraction_ = 0, lastSeconds_ = 0;
};

}  // namespace fxshow
