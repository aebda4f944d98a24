/*
 * Reads fixed sample pixels of the memory probe's picture as exact numbers. For each frame it
 * counts faults in the remembered frame count, stateDt and the echoes, and it counts input
 * captures. figures() turns the stateDt sum into a mean over the frames whose stateDt passed.
 */
#include "tools/fxshow/MemoryStats.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace fxshow {

namespace {

using Cell = std::array<float, 4>;

// A bottom-row cell: four grey pixel columns, one per channel, each value / 2^17.
Cell cell(const std::vector<float>& rgba, size_t width, size_t height, int column) {
    const size_t y = height / 4;
    Cell v{};
    for (size_t k = 0; k < 4; ++k) {
        // Centre of strip 4 x column + k of 32 equal strips, with alpha scaled by 2^17; width 64,
        // column 2, k 0 gives x = 17.
        const size_t x = (2 * (4 * static_cast<size_t>(column) + k) + 1) * width / 64;
        v[k] = rgba[(y * width + x) * 4 + 3] * 131072.0f;
    }
    return v;
}

}  // namespace

void MemoryWindow::add(const std::vector<float>& rgba, size_t width, size_t height, int depth, double sent,
                       double step) {
    if (width < 64 || height < 4 || rgba.size() < width * height * 4) return;
    const Cell state = cell(rgba, width, height, 2);   // frames remembered, passes, stateDt, pre
    const Cell counts = cell(rgba, width, height, 5);  // stateDt, echoCount, input, 1
    const Cell ages = cell(rgba, width, height, 6);
    const Cell echoes = cell(rgba, width, height, 7);  // the captured inputs' red, newest first
    ++f_.frames;
    // The memory test effect counts its frames modulo 1024.
    if (lastFrames_ >= 0 && state[0] != std::fmod(lastFrames_ + 1.0f, 1024.0f)) ++f_.stalls;
    lastFrames_ = state[0];
    if (static_cast<double>(state[0]) != std::fmod(sent, 1024.0)) ++f_.restarts;
    const float dt = counts[0];  // the effect pass's stateDt, exact
    // NaN fails this test too; a bad stateDt counts as an error of 1 s.
    if (!(dt > 0.0f && dt <= 1.0f / 15.0f + 1e-6f)) {
        ++f_.badDt;
        f_.maxDtError = std::max(f_.maxDtError, 1.0);
    } else {
        dtSum_ += dt;
        f_.maxDtError = std::max(f_.maxDtError, std::fabs(static_cast<double>(dt) - step));
    }
    // The echo count must equal depth; only the first four ages fit the cell, and each must be at
    // least the one before it.
    bool ordered = static_cast<int>(std::lround(counts[1])) == depth;
    for (int k = 0; k < depth && k < 4; ++k) {
        ordered = ordered && std::isfinite(ages[k]) && ages[k] >= 0.0f && (k == 0 || ages[k] >= ages[k - 1]);
    }
    if (!ordered) ++f_.badEchoes;
    const float newest = std::round(echoes[0]);
    // A change of the newest echo's input counts as a capture; the first frame counts none.
    if (lastNewest_ >= 0 && newest != lastNewest_) ++f_.captures;
    lastNewest_ = newest;
}

MemoryFigures MemoryWindow::figures() const {
    MemoryFigures f = f_;
    const size_t good = f.frames - f.badDt;
    f.meanDt = good > 0 ? dtSum_ / static_cast<double>(good) : 0.0;
    return f;
}

}  // namespace fxshow
