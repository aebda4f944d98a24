// fxshow's measures of a picture: row offsets from the luma-ramp probe, the window figures that compare an
// old instance with a young one, the debris share and flicker away from the subject, the glyph columns'
// moves, the clock probe's steps, the memory probe's restarts and the variety of layouts over many steps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tools/fxshow/ClockStats.h"
#include "tools/fxshow/DebrisStats.h"
#include "tools/fxshow/GlyphStats.h"
#include "tools/fxshow/MemoryStats.h"
#include "tools/fxshow/PatternStats.h"
#include "tools/fxshow/VarietyStats.h"
#include "tools/fxshow/WrapStats.h"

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

// Columns of glyphs as the effect draws them (a 5 x 5 digit in a 6 x 7 cell 0.0156 picture heights tall,
// the digit drawn from the cell), each falling at its own speed: the window reads each move to a few
// hundredths of a pixel, and a jump of 3 px in one picture as such.
std::vector<float> glyphs(size_t w, size_t h, double seconds, double jump) {
    constexpr int kDigits[16] = {15324974, 4591758,  31504927, 31496254, 19496002, 33060926, 15235630, 32540804,
                                 15252014, 15252526, 15269425, 32045630, 16269839, 32032318, 33061407, 33061392};
    std::vector<float> rgba(w * h * 4, 0.0f);
    const double aspect = static_cast<double>(w) / static_cast<double>(h);
    for (size_t x = 0; x < w; ++x) {
        const double px = (x + 0.5) / w * aspect / 0.012;
        const int xc = static_cast<int>(std::floor(px));
        const int gx = static_cast<int>(std::floor((px - xc) * 6.0));
        const double fall = (0.2 + 0.004 * xc) * seconds + jump / static_cast<double>(h);  // picture heights
        for (size_t y = 0; y < h; ++y) {
            const double u = ((y + 0.5) / static_cast<double>(h) + fall) / (0.012 * 1.3);
            const double cell = std::floor(u), noise = std::sin(cell * 12.9898 + xc * 78.233) * 43758.5453;
            const int digit = static_cast<int>((noise - std::floor(noise)) * 16.0);
            const int gy = 5 - static_cast<int>(std::floor((u - cell) * 7.0));
            const bool lit = gx < 5 && gy >= 0 && gy < 5 && ((kDigits[digit] >> (24 - (gy * 5 + gx))) & 1);
            for (int c = 0; c < 4; ++c) rgba[(y * w + x) * 4 + c] = lit ? 1.0f : 0.0f;
        }
    }
    return rgba;
}

TEST(ShowMeasures, GlyphColumnsMovesToAFractionOfAPixel) {
    const size_t w = 540, h = 1080;
    const auto speed = [](int xc) { return 0.2 + 0.004 * xc; };
    for (double jump : {0.0, 3.0}) {
        fxshow::GlyphWindow win;
        for (int k = 0; k < 9; ++k) {
            const double t = 100.0 + k / 240.0;
            win.add(glyphs(w, h, t, k >= 5 ? jump : 0.0), w, h, t, speed);
        }
        const fxshow::GlyphFigures f = win.figures();
        EXPECT_EQ(f.pictures, 9u);
        EXPECT_EQ(f.columns, 41u);  // every whole column of 0.012 picture heights across an aspect of 0.5
        EXPECT_EQ(f.moves, 41u * 8u);
        EXPECT_EQ(f.lost, 0u);
        if (jump == 0.0) {
            EXPECT_LT(f.maxError, 0.08);
            EXPECT_LT(f.maxPathError, 0.06);
        } else {
            EXPECT_NEAR(f.maxError, jump, 0.1);
            EXPECT_GT(f.maxPathError, 1.0);
        }
    }
}

TEST(ShowMeasures, ClockWindowCountsRepeatsSkipsAndStepErrors) {
    const double step = 1.0 / 240.0;
    auto reading = [](double t, double dt) {
        fxshow::ClockReading r;
        r.time = std::fmod(t, 4096.0);
        r.fraction = r.time - std::floor(r.time);
        r.deltaTime = dt;
        return r;
    };
    // Real-time, exact: nothing to report.
    fxshow::ClockWindow exact(false);
    for (int k = 0; k < 10; ++k) exact.add(reading(4095.98 + k * step, step), 4095.98 + k * step, std::fmod(4095.98 + k * step, 4096.0));
    EXPECT_EQ(exact.figures().repeated, 0u);
    EXPECT_EQ(exact.figures().skipped, 0u);
    EXPECT_LT(exact.figures().maxStepError, 1e-9);
    EXPECT_LT(exact.figures().maxDeltaError, 1e-9);
    // A clock held on one value for a frame, then catching up two steps at once.
    fxshow::ClockWindow coarse(false);
    const double held[] = {0, step, step, 3 * step, 4 * step};
    for (int k = 0; k < 5; ++k) coarse.add(reading(10.0 + held[k], step), 10.0 + k * step, 10.0 + k * step);
    EXPECT_EQ(coarse.figures().repeated, 1u);
    EXPECT_EQ(coarse.figures().skipped, 1u);
    EXPECT_NEAR(coarse.figures().maxStepError, step, 1e-12);
    EXPECT_NEAR(coarse.figures().maxModelError, step, 1e-12);
    // The host clock's rule: no step across the wrap; a deltaTime there is an error.
    fxshow::ClockWindow host(true);
    const double t0 = 4096.0 - 0.5 * step;
    host.add(reading(t0, step), t0, t0);
    host.add(reading(t0 + step, 0.0), t0 + step, 0.5 * step);
    EXPECT_LT(host.figures().maxDeltaError, 1e-9);
    EXPECT_LT(host.figures().maxStepError, 1e-9);
    host.add(reading(t0 + 2 * step, 0.5 * step), t0 + 2 * step, 1.5 * step);
    EXPECT_NEAR(host.figures().maxDeltaError, 0.5 * step, 1e-9);
}

// The memory test effect's picture: cell c's channel k as the alpha of one pixel column of the bottom row.
std::vector<float> memoryPicture(size_t w, size_t h, float frames, float dt) {
    std::vector<float> rgba(w * h * 4, 0.0f);
    auto put = [&](int cell, int k, float v) {
        const size_t x = (2 * (4 * static_cast<size_t>(cell) + k) + 1) * w / 64;
        for (int c = 0; c < 4; ++c) rgba[((h / 4) * w + x) * 4 + c] = v / 131072.0f;
    };
    put(2, 0, frames);
    put(5, 0, dt);
    put(5, 1, 2.0f);  // echo count
    return rgba;
}

TEST(ShowMeasures, MemoryWindowSeesRestartsAndStateDt) {
    fxshow::MemoryWindow win;
    const float dt = 1.0f / 60.0f;
    // 1024 frames sent: the effect counts modulo 1024; then the memory forgets and counts from 1 again.
    win.add(memoryPicture(256, 16, 1023.0f, dt), 256, 16, 2, 1023.0, 1.0 / 60.0);
    win.add(memoryPicture(256, 16, 0.0f, dt), 256, 16, 2, 1024.0, 1.0 / 60.0);
    EXPECT_EQ(win.figures().stalls, 0u);
    EXPECT_EQ(win.figures().restarts, 0u);
    win.add(memoryPicture(256, 16, 1.0f, 1.0f / 50.0f), 256, 16, 2, 1025.0, 1.0 / 60.0);
    win.add(memoryPicture(256, 16, 1.0f, dt), 256, 16, 2, 1026.0, 1.0 / 60.0);
    const fxshow::MemoryFigures f = win.figures();
    EXPECT_EQ(f.restarts, 1u);  // 1025 frames sent, the count says 1026 mod 1024 only for the last
    EXPECT_EQ(f.stalls, 1u);
    EXPECT_NEAR(f.maxDtError, 1.0 / 50.0 - 1.0 / 60.0, 1e-6);
}

TEST(ShowMeasures, LayoutSeriesCountsDistinctLayoutsAndLoops) {
    fxshow::LayoutSeries loop, fresh;
    for (uint32_t i = 0; i < 64; ++i) {
        loop.add({i % 4, (i % 4) * 7});
        fresh.add({i, i % 2});
    }
    const fxshow::VarietyFigures l = loop.figures(8), f = fresh.figures(8);
    EXPECT_DOUBLE_EQ(l.distinct, 4.0 / 64.0);
    EXPECT_DOUBLE_EQ(l.values, 4.0 / 64.0);
    EXPECT_DOUBLE_EQ(l.repeat, 1.0);
    EXPECT_EQ(l.repeatLag, 4);
    EXPECT_DOUBLE_EQ(f.distinct, 1.0);
    EXPECT_DOUBLE_EQ(f.values, (1.0 + 2.0 / 64.0) / 2.0);
    EXPECT_DOUBLE_EQ(f.repeat, 0.5);  // the second row repeats every other step
    EXPECT_EQ(f.repeatLag, 2);
    EXPECT_DOUBLE_EQ(fresh.figures(0).repeat, 0.0);
}

// The wrap measure: a drifting bar of 8 x 1 pixels steps one pixel a picture; at the wrap it carries on
// (seamless), or jumps back to the start (a function of time falling from its end to 0), or the whole picture
// changes a little (a noise replaced in one frame).
TEST(WrapMeasure, AJumpAtTheWrapStandsOutAndACarryingOnDoesNot) {
    constexpr size_t kW = 64;
    const auto bar = [](int at, float rest) {
        std::vector<float> rgba(kW * 4, rest);
        for (int i = 0; i < 8; ++i)
            for (int c = 0; c < 4; ++c) rgba[((static_cast<size_t>(at + i)) % kW) * 4 + c] = 1.0f;
        return rgba;
    };
    const struct {
        const char* what;
        int at;            // the bar's place in the first picture past the wrap (30 carries on)
        float restAfter;   // the rest of the picture after the wrap
        double lo, hi;     // the ratio expected
    } cases[] = {{"carries on", 30, 0.0f, 0.99, 1.01},
                 {"skips a pixel", 31, 0.0f, 1.99, 2.01},
                 {"jumps back 20 pixels", 10, 0.0f, 7.99, 8.01},
                 {"the rest changes by 0.2", 30, 0.2f, 5.0, 1e9}};
    for (const auto& c : cases) {
        fxshow::WrapWindow w;
        for (int k = 0; k < 30; ++k) w.add(bar(k, 0.0f), false);
        for (int k = 0; k < 6; ++k) w.add(bar(c.at + k, c.restAfter), true);
        const fxshow::WrapFigures& f = w.figures();
        EXPECT_EQ(f.before, 29u) << c.what;
        EXPECT_EQ(f.across, 6u) << c.what;
        EXPECT_NEAR(f.largestBefore, 2.0 * 4.0 / (kW * 4.0), 1e-9) << c.what;  // a pixel in, a pixel out
        EXPECT_GE(f.ratio(), c.lo) << c.what;
        EXPECT_LE(f.ratio(), c.hi) << c.what;
    }
    // A picture that stands still counts its changes against a ten-thousandth of a step.
    fxshow::WrapWindow still;
    for (int k = 0; k < 5; ++k) still.add(bar(0, 0.0f), false);
    still.add(bar(0, 0.0f), true);
    EXPECT_EQ(still.figures().ratio(), 0.0);
    still.add(bar(1, 0.0f), true);
    EXPECT_GT(still.figures().ratio(), 1000.0);
}

}  // namespace
