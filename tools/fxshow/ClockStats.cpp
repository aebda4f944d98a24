#include "tools/fxshow/ClockStats.h"

#include <algorithm>
#include <cmath>

namespace fxshow {

ClockReading readClock(const std::vector<float>& rgba, size_t width, size_t height) {
    ClockReading r;
    if (width < 4 || height < 4 || rgba.size() < width * height * 4) return r;
    const float* px = &rgba[((height / 4) * width + width * 3 / 4) * 4];  // the bottom right quarter
    r.time = static_cast<double>(px[0]) * 4096.0;
    r.fraction = px[1];
    r.deltaTime = (static_cast<double>(px[2]) - 0.5) * 8.0;
    return r;
}

void ClockWindow::add(const ClockReading& r, double seconds, double model) {
    ++f_.frames;
    // The fractional parts apart, round the circle; the whole times as well while they can be read.
    const double modelFraction = model - std::floor(model);
    double off = std::fabs(r.fraction - modelFraction);
    off = std::min(off, 1.0 - off);
    if (model < 4095.0 && r.time < 4095.0) off = std::max(off, std::fabs(r.time - model));
    f_.maxModelError = std::max(f_.maxModelError, off);
    if (have_) {
        const double hostStep = seconds - lastSeconds_;
        double step = r.fraction - lastFraction_;
        if (step < -0.5) step += 1.0;
        // The wrap of the 4096 s period, as the whole time shows it (it reads up to 4096 s).
        const bool wrapped = r.time < lastTime_ - 2048.0;
        if (step <= 0) ++f_.repeated;
        if (step > 1.5 * hostStep) ++f_.skipped;
        f_.maxStepError = std::max(f_.maxStepError, std::fabs(step - hostStep));
        double expected = hostStep;
        if (hostMode_) expected = wrapped || !(hostStep > 0) ? 0.0 : std::min(hostStep, 0.25);
        f_.maxDeltaError = std::max(f_.maxDeltaError, std::fabs(r.deltaTime - expected));
    }
    have_ = true;
    lastTime_ = r.time;
    lastFraction_ = r.fraction;
    lastSeconds_ = seconds;
}

}  // namespace fxshow
