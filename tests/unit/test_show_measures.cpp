// fxshow's measures of a picture: row offsets from the luma-ramp probe, the window figures that compare an
// old instance with a young one, and the debris share and flicker away from the subject.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/fxshow/DebrisStats.h"
#include "tools/fxshow/PatternStats.h"

namespace {

// A Mono picture of the ramp, each row moved by its offset: pixels left of width / 2 - offset are dark.
std::vector<float> rampPicture(const std::vector<int>& offsets, size_t width) {
    std::vector<float> rgba;
    for (int o : offsets) {
        for (size_t x = 0; x < width; ++x) {
            const float v = static_cast<int>(x) < static_cast<int>(width / 2) - o ? 0x6a / 255.0f : 0xd0 / 255.0f;
            rgba.insert(rgba.end(), {v, v, v, 1.0f});
        }
    }
    return rgba;
}

TEST(ShowMeasures, RowOffsetsReadTheRampsMove) {
    const std::vector<int> moved = {0, 5, -7, 0, 31, -32};
    std::vector<int> read;
    fxshow::rowOffsets(rampPicture(moved, 64), 64, moved.size(), read);
    EXPECT_EQ(read, moved);
}

TEST(ShowMeasures, WindowCountsStepsVarietyAndRepeats) {
    fxshow::PatternWindow w;
    // Steps A, B, A, C; each drawn twice, one picture per 1/16 s: 4 patterns, 3 changes in 7/16 s.
    const std::vector<std::vector<int>> steps = {{0, 4}, {2, 0}, {0, 4}, {6, 0}};
    double t = 0;
    for (const auto& s : steps) {
        for (int k = 0; k < 2; ++k, t += 1.0 / 16) w.add(s, t);
    }
    const fxshow::PatternFigures f = w.figures();
    EXPECT_EQ(f.frames, 8u);
    EXPECT_EQ(f.patterns, 4u);
    EXPECT_DOUBLE_EQ(f.repeats, 0.25);           // A came back once
    EXPECT_DOUBLE_EQ(f.shiftedShare, 0.5);        // 4 of 8 rows moved
    EXPECT_NEAR(f.spread, std::sqrt((16 + 4 + 16 + 36) / 4.0), 1e-12);
    EXPECT_DOUBLE_EQ(f.rowVariety, 2.5);          // row 0: 0, 2, 6; row 1: 4, 0
    EXPECT_NEAR(f.stepsPerSecond, 3 / (7.0 / 16), 1e-9);
    // The first two patterns alone: no repeat, variety 2 per row.
    const fxshow::PatternFigures two = w.figures(2);
    EXPECT_EQ(two.patterns, 2u);
    EXPECT_DOUBLE_EQ(two.repeats, 0.0);
    EXPECT_DOUBLE_EQ(two.rowVariety, 2.0);
}

TEST(ShowMeasures, DebrisCountsOnlyAwayFromTheSubject) {
    const size_t w = 8, h = 4;
    std::vector<float> a(w * h * 4, 0.0f), b = a;
    auto alpha = [&](std::vector<float>& p, size_t x, size_t y, float v) { p[(y * w + x) * 4 + 3] = v; };
    // The subject at (1.5, 1.5), radius 1.5: its pixels are opaque in both frames and never count.
    for (size_t y = 0; y < 3; ++y)
        for (size_t x = 0; x < 3; ++x) {
            alpha(a, x, y, 1.0f);
            alpha(b, x, y, 1.0f);
        }
    alpha(a, 7, 3, 1.0f);  // one piece, then gone
    alpha(b, 6, 0, 0.5f);  // another, half opaque
    fxshow::DebrisWindow win;
    win.add(a, w, h, 1.5, 1.5, 1.5);
    win.add(b, w, h, 1.5, 1.5, 1.5);
    const fxshow::DebrisFigures f = win.figures();
    // The corners of the 3 x 3 square lie outside the keep-out circle: they count, transparent in both.
    size_t away = 0;
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x) {
            const double dx = x + 0.5 - 1.5, dy = y + 0.5 - 1.5;
            if (dx * dx + dy * dy >= 1.5 * 1.5) ++away;
        }
    EXPECT_EQ(f.frames, 2u);
    EXPECT_NEAR(f.share, (1.0 / away + 0.5 / away) / 2, 1e-9);
    EXPECT_NEAR(f.flicker, 1.5 / away, 1e-9);
}

}  // namespace
