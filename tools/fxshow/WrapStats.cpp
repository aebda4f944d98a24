/*
 * Measures each picture's change as the mean absolute difference from the picture before it, and
 * keeps the largest change before the wrap and the largest across it apart.
 */
#include "tools/fxshow/WrapStats.h"

#include <algorithm>
#include <cmath>

namespace fxshow {

namespace {
constexpr double kStill = 1e-6;
}

double WrapFigures::ratio() const { return largestAcross / std::max(largestBefore, kStill); }

void WrapWindow::add(const std::vector<float>& rgba, bool pastWrap) {
    // The first non-empty picture only becomes the reference; an empty picture, or one of another
    // size, is skipped and the reference stays.
    if (last_.empty() || rgba.empty() || last_.size() != rgba.size()) {
        if (last_.empty()) last_ = rgba;
        return;
    }
    double sum = 0;
    for (size_t i = 0; i < rgba.size(); ++i) sum += std::fabs(static_cast<double>(rgba[i]) - last_[i]);
    const double change = sum / static_cast<double>(rgba.size());
    if (pastWrap) {
        ++figures_.across;
        figures_.largestAcross = std::max(figures_.largestAcross, change);
    } else {
        ++figures_.before;
        figures_.largestBefore = std::max(figures_.largestBefore, change);
    }
    last_ = rgba;
}

}  // namespace fxshow
