#include "pipeline/records/DecayFactor.h"

#include <algorithm>
#include <cmath>

namespace pipeline {

namespace {
constexpr float kMaxDecay = 0.999f;  // a history that never fades would stick
}

float decayPerFrame(float decayParam, float frameInterval) {
    if (!(decayParam > 0.0f)) return 0.0f;  // also NaN
    const double d = std::min(decayParam, kMaxDecay);
    return static_cast<float>(std::pow(d, 60.0 * static_cast<double>(frameInterval)));
}

}  // namespace pipeline
