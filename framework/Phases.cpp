/*
 * Keeps each phase in double and advances it by speed times dt modulo its period, so its value
 * stays in [0, period).
 */
#include "framework/Phases.h"

#include <cmath>

namespace framework {

void Phases::add(int handle, int speedParam, double period) {
    phases_.push_back({handle, speedParam, period > 0.0 ? period : 1.0, 0.0});
}

void Phases::advance(double dt, const float* values, int valueCount) {
    if (!std::isfinite(dt) || dt < 0.0) return;
    for (Phase& p : phases_) {
        if (p.speedParam < 0 || p.speedParam >= valueCount) continue;
        const double speed = values[p.speedParam];
        if (!std::isfinite(speed)) continue;
        // Negative speeds wrap too: with period 1, value 0.1, speed -0.3 and dt 1, fmod gives
        // -0.2, which becomes 0.8.
        double v = std::fmod(p.value + std::fmod(speed * dt, p.period), p.period);
        if (v < 0.0) v += p.period;
        if (!(v < p.period)) v = 0.0;  // -tiny + period rounds to period
        p.value = v;
    }
}

}  // namespace framework
