/*
 * rowOffsets turns each row of a ramp picture into a signed offset. PatternWindow keeps each run
 * of identical offsets once. figures() summarises the first patterns kept, together with the clock
 * span of every frame added.
 */
#include "tools/fxshow/PatternStats.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace fxshow {

void rowOffsets(const std::vector<float>& rgba, size_t width, size_t height, std::vector<int>& offsets,
                float threshold) {
    offsets.assign(height, 0);
    const int unmoved = static_cast<int>(width / 2);
    for (size_t y = 0; y < height; ++y) {
        int below = 0;
        for (size_t x = 0; x < width; ++x) {
            if (rgba[(y * width + x) * 4] < threshold) ++below;
        }
        // At width 640 an unmoved row has 320 pixels below the threshold; 300 below reads as
        // offset 20.
        offsets[y] = unmoved - below;
    }
}

void PatternWindow::add(const std::vector<int>& offsets, double seconds) {
    if (frames_++ == 0) firstSeconds_ = seconds;
    lastSeconds_ = seconds;
    // A repeat of the last pattern still counts as a frame and moves the end time.
    if (!patterns_.empty() && patterns_.back() == offsets) return;
    if (!patterns_.empty()) ++changes_;
    patterns_.push_back(offsets);
}

PatternFigures PatternWindow::figures(size_t limit) const {
    PatternFigures f;
    f.frames = frames_;
    const size_t count = limit ? std::min(limit, patterns_.size()) : patterns_.size();
    f.patterns = count;
    if (count == 0) return f;
    const size_t rows = patterns_.front().size();
    size_t moved = 0, all = 0;
    double squares = 0;
    std::set<std::vector<int>> seen;
    size_t repeated = 0;
    for (size_t i = 0; i < count; ++i) {
        const std::vector<int>& p = patterns_[i];
        for (int o : p) {
            ++all;
            if (o != 0) {
                ++moved;
                squares += static_cast<double>(o) * o;
            }
        }
        // insert fails for a pattern already seen among the counted ones.
        if (!seen.insert(p).second) ++repeated;
    }
    double variety = 0;
    for (size_t r = 0; r < rows; ++r) {
        std::set<int> values;
        for (size_t i = 0; i < count; ++i) values.insert(patterns_[i][r]);
        variety += static_cast<double>(values.size());
    }
    f.shiftedShare = all ? static_cast<double>(moved) / all : 0.0;
    f.spread = moved ? std::sqrt(squares / moved) : 0.0;
    f.rowVariety = rows ? variety / rows : 0.0;
    f.repeats = static_cast<double>(repeated) / count;
    f.rowsMoved = moved;
    f.rowsSeen = all;
    const double span = lastSeconds_ - firstSeconds_;
    // changes_ covers every pattern added, whatever the limit; 40 changes over 5 s give 8.
    f.stepsPerSecond = span > 0 ? changes_ / span : 0.0;
    return f;
}

}  // namespace fxshow
