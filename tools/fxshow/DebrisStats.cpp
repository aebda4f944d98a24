/*
 * Averages, over the frames added, the mean alpha outside the keep-out circle and the mean
 * per-pixel change of that alpha from the previous frame. previous_ carries each pixel's last
 * alpha, or -1 where there is none.
 */
#include "tools/fxshow/DebrisStats.h"

#include <cmath>

namespace fxshow {

void DebrisWindow::add(const std::vector<float>& rgba, size_t width, size_t height, double cx, double cy,
                       double keepOut) {
    const size_t n = width * height;
    // A new picture size drops every previous alpha, so nothing is compared on that frame.
    if (previous_.size() != n) {
        previous_.assign(n, -1.0f);  // no previous frame at this size
    }
    double sum = 0, change = 0;
    size_t counted = 0, compared = 0;
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const size_t i = y * width + x;
            if (dx * dx + dy * dy < keepOut * keepOut) {
                // Inside the circle the pixel forgets its alpha, so it is not compared once the
                // disc moves off it.
                previous_[i] = -1.0f;
                continue;
            }
            const float a = rgba[i * 4 + 3];
            sum += a;
            ++counted;
            if (previous_[i] >= 0.0f) {
                change += std::fabs(a - previous_[i]);
                ++compared;
            }
            previous_[i] = a;
        }
    }
    ++frames_;
    if (counted) share_ += sum / counted;
    // Flicker averages only over frames that had at least one pixel to compare.
    if (compared) {
        flicker_ += change / compared;
        ++flickerFrames_;
    }
}

DebrisFigures DebrisWindow::figures() const {
    DebrisFigures f;
    f.frames = frames_;
    f.share = frames_ ? share_ / frames_ : 0.0;
    f.flicker = flickerFrames_ ? flicker_ / flickerFrames_ : 0.0;
    return f;
}

}  // namespace fxshow
