#include "kit/FrameClock.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/Platform.h"

namespace kit {

FrameClock::FrameClock(int64_t creationNs) : creationNs_(creationNs - startingAgeNs()) {}

#ifdef ZI_AGED_CLOCK
// Test fixture build only: hours as a decimal number, 0 to 10 years; anything else means a new instance.
int64_t FrameClock::startingAgeNs() {
    std::string text;
    if (!platform::envValue("ZI_AGED_CLOCK_HOURS", text)) return 0;
    char* end = nullptr;
    const double hours = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !(hours > 0.0) || hours > 87600.0) return 0;
    return static_cast<int64_t>(hours * 3600.0 * 1e9);
}
#else
int64_t FrameClock::startingAgeNs() { return 0; }
#endif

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
