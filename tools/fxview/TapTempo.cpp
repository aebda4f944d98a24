/*
 * Turns taps into a tempo. The last nine taps give their span divided by the gaps, so taps at 0,
 * 0.5 and 1.0 s give 60 / 0.5 = 120 BPM.
 */
#include "tools/fxview/TapTempo.h"

#include <algorithm>

namespace fxview {

namespace {
constexpr double kNewCount = 2.0;  // seconds without a tap
constexpr size_t kTapsKept = 9;    // eight intervals
}  // namespace

bool TapTempo::tap(double seconds) {
    // A tap not later than the previous one also starts a new count.
    if (!taps_.empty() && (seconds - taps_.back() > kNewCount || seconds <= taps_.back())) taps_.clear();
    if (taps_.empty()) origin_ = seconds;
    taps_.push_back(seconds);
    if (taps_.size() > kTapsKept) taps_.pop_front();
    if (taps_.size() < 2) return false;
    const double interval = (taps_.back() - taps_.front()) / static_cast<double>(taps_.size() - 1);
    bpm_ = std::clamp(60.0 / interval, 1.0, 1000.0);
    return true;
}

}  // namespace fxview
