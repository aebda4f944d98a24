#include "kit/FrameClock.h"

#include <cmath>
#include <mutex>

#include "platform/Platform.h"

namespace kit {

void FrameClock::update(ClockMode mode, double hostTime, int64_t nowNs) {
    frame_ += 1;
    float t = 0.0f;
    float d = 0.0f;
    if (mode == ClockMode::Host) {
        // A host time that is not a number holds the clock rather than feeding NaN to the shaders.
        t = std::isfinite(hostTime) ? static_cast<float>(std::fmod(hostTime, 4096.0)) : lastTime_;
        d = t - lastTime_;
        // Also catches NaN: a wrap, a host that stands still or jumps back gives no step.
        if (d > 0.25f) {
            d = 0.25f;
        } else if (!(d > 0.0f)) {
            d = 0.0f;
        }
    } else {
        const int64_t n = nowNs - creationNs_;
        t = static_cast<float>(n) / 1e6f / 1000.0f;
        d = t - lastTime_;
    }
    time_ = t;
    deltaTime_ = d;
    lastTime_ = t;
}

ClockMode FrameClock::processMode() {
    static std::once_flag once;
    static ClockMode mode = ClockMode::Realtime;
    std::call_once(once, [] { mode = platform::envPresent("FX_DEMO_CLOCK") ? ClockMode::Host : ClockMode::Realtime; });
    return mode;
}

}  // namespace kit
