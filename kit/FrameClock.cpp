#include "kit/FrameClock.h"

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/Platform.h"

namespace kit {

FrameClock::FrameClock(int64_t creationNs) : creationNs_(creationNs - startingAgeNs()), held_(startsHeld()) {}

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
bool FrameClock::startsHeld() { return platform::envPresent("ZI_AGED_CLOCK_HELD"); }
#else
int64_t FrameClock::startingAgeNs() { return 0; }
bool FrameClock::startsHeld() { return false; }
#endif

namespace {

// Seconds modulo the period, floored: in [0, kPeriod) for any finite seconds, negative ones too.
double inPeriod(double seconds) {
    const double r = seconds - FrameClock::kPeriod * std::floor(seconds / FrameClock::kPeriod);
    return r >= 0.0 && r < FrameClock::kPeriod ? r : 0.0;  // a tiny negative remainder rounds up to the period
}

// Seconds to the shaders' float, in [0, kPeriod): a remainder just below the period would round up to it.
float shaderTime(double seconds) {
    const float t = static_cast<float>(seconds);
    return t >= static_cast<float>(FrameClock::kPeriod) ? 0.0f : t;
}

}  // namespace

void FrameClock::update(ClockMode mode, double hostTime, int64_t nowNs) {
    frames_ += 1;
    if (mode == ClockMode::Host) {
        // A host time that is not a number holds the clock rather than feeding NaN to the shaders.
        const double t = std::isfinite(hostTime) ? inPeriod(hostTime) : last_;
        // On the unrounded seconds, so the step is exact at any point of the period. A wrap, a host that
        // stands still or jumps back gives no step.
        double d = t - last_;
        if (d > 0.25) {
            d = 0.25;
        } else if (!(d > 0.0)) {
            d = 0.0;
        }
        time_ = shaderTime(t);
        deltaTime_ = static_cast<float>(d);
        last_ = t;
    } else {
        int64_t n = nowNs - creationNs_;
#ifdef ZI_AGED_CLOCK
        // Test fixture build only: the driver's host time stands for the seconds since construction.
        if (held_) n = std::isfinite(hostTime) && std::fabs(hostTime) < 3e9 ? std::llround(hostTime * 1e9) : 0;
#endif
        // Nanoseconds are exact in a double for 104 days; seconds to the nanosecond for far longer.
        const double seconds = static_cast<double>(n) * 1e-9;
        // Unclamped: the first frame's step is the whole time since construction, and a clock set back
        // shows as a negative step.
        deltaTime_ = static_cast<float>(seconds - last_);
        time_ = shaderTime(inPeriod(seconds));
        last_ = seconds;
    }
}

ClockMode FrameClock::processMode() {
    static std::once_flag once;
    static ClockMode mode = ClockMode::Realtime;
    std::call_once(once, [] { mode = platform::envPresent("FX_DEMO_CLOCK") ? ClockMode::Host : ClockMode::Realtime; });
    return mode;
}

}  // namespace kit
