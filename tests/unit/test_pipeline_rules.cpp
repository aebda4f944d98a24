// Size and timing rules of the frame pipeline: field grid, render scale and size, stabilisation size,
// frame interval, edge smoothing and the bar clock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pipeline/records/FrameSizes.h"
#include "pipeline/records/FrameTiming.h"

namespace {

using pipeline::Size;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(PipelineRules, FieldHeightFollowsTheViewportAspect) {
    struct Case {
        uint32_t vw, vh;
        int rows;
    };
    const Case cases[] = {
        {1920, 1080, 270}, {1080, 1920, 853}, {4000, 100, 16},  // at least 16 rows
        {1280, 720, 270},  {64, 33, 248},                        // 247.5 rounds away from zero
        {0, 0, 480},                                             // an empty viewport counts as 1 x 1
        // Above a square grid, no more texels than the output has pixels: a thin LED strip gets 480 rows,
        // portrait video keeps its aspect, nothing gets more than 2048.
        {10, 2000, 480},   {100, 2000, 480},  {480, 481, 481},  {1080, 2340, 1040},
        {720, 4000, 2048}, {1, 4294967295u, 2048},
    };
    for (const Case& c : cases) EXPECT_EQ(pipeline::fieldHeight(c.vw, c.vh), c.rows) << c.vw << " x " << c.vh;
}

TEST(PipelineRules, RenderScaleAndSize) {
    struct Case {
        float option;
        int vw, vh;
        float scale;
        Size render;
    };
    const Case cases[] = {
        {0.0f, 1920, 1080, 1.0f, {1920, 1080}},  // "Auto" leaves ordinary outputs alone
        {0.0f, 7680, 4320, 0.5f, {3840, 2160}},
        {0.0f, 5120, 2880, 0.75f, {3840, 2160}},
        {0.0f, 4096, 2304, 1.0f, {4096, 2304}},  // q = 0.9375 is not below 0.92
        {0.0f, 0, 0, 1.0f, {16, 16}},
        {1.0f, 7680, 4320, 1.0f, {7680, 4320}},  // "Full"
        {2.0f, 1366, 768, 0.75f, {1025, 576}},   // 1024.5 rounds away from zero
        {2.4f, 1920, 1080, 0.75f, {1440, 810}},  // the option is rounded
        {3.0f, 20, 20, 0.5f, {16, 16}},          // at least 16, not 10
        {3.0f, 1920, 1080, 0.5f, {960, 540}},
        {7.0f, 1920, 1080, 1.0f, {1920, 1080}},  // unknown option: "Auto"
        {kNaN, 7680, 4320, 0.5f, {3840, 2160}},  // so is a value that is not a number
    };
    for (const Case& c : cases) {
        const float s = pipeline::renderScale(c.option, c.vw, c.vh);
        EXPECT_FLOAT_EQ(s, c.scale) << c.option << " on " << c.vw << " x " << c.vh;
        EXPECT_EQ(pipeline::renderSize(c.vw, c.vh, s), c.render) << c.option << " on " << c.vw << " x " << c.vh;
    }
}

TEST(PipelineRules, LargeOutputNeedsGenericInertiaAndMoreThanFourMillionPixels) {
    EXPECT_TRUE(pipeline::isLargeOutput(true, {3840, 2160}));
    EXPECT_FALSE(pipeline::isLargeOutput(true, {2000, 2000}));  // exactly 4,000,000
    EXPECT_FALSE(pipeline::isLargeOutput(false, {3840, 2160}));
}

TEST(PipelineRules, StabilisationSizeIsTheAllocatedSizeCappedAtTheRenderSizeBelowFullScale) {
    struct Case {
        uint32_t hw, hh;
        float scale;
        Size render, expected;
    };
    const Case cases[] = {
        {1920, 1080, 1.0f, {1920, 1080}, {1920, 1080}},
        {2048, 1024, 1.0f, {1280, 720}, {2048, 1024}},  // full scale: never capped
        {1920, 1080, 0.5f, {960, 540}, {960, 540}},
        {2048, 512, 0.75f, {1440, 810}, {1440, 512}},   // per axis
        {512, 512, 0.5f, {960, 540}, {512, 512}},
        {0, 0, 1.0f, {16, 16}, {1, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pipeline::stabilisationSize(c.hw, c.hh, c.scale, c.render), c.expected) << c.hw << " x " << c.hh;
}

TEST(PipelineRules, FrameInterval) {
    struct Case {
        const char* what;
        double last, now;
        float interval;
    };
    const Case cases[] = {
        {"no earlier frame", -1.0, 3.0, 1.0f / 60.0f},
        {"ordinary step", 3.0, 3.02, 0.02f},
        {"pause of seconds", 3.0, 8.0, 1.0f / 15.0f},
        {"tiny step", 3.0, 3.001, 1.0f / 240.0f},
        {"time stands still", 3.0, 3.0, 1.0f / 60.0f},
        {"time goes back", 3.0, 2.0, 1.0f / 60.0f},
        {"host time not a number", 3.0, std::nan(""), 1.0f / 60.0f},
    };
    for (const Case& c : cases) {
        double last = c.last;
        EXPECT_NEAR(pipeline::advanceFrameInterval(last, c.now), c.interval, 1e-6f) << c.what;
        if (!std::isnan(c.now)) {
            EXPECT_EQ(last, c.now) << c.what;
        }
    }
    // A NaN host time is forgotten on the next usable one.
    double last = std::nan("");
    EXPECT_NEAR(pipeline::advanceFrameInterval(last, 5.0), 1.0f / 60.0f, 1e-6f);
    EXPECT_NEAR(pipeline::advanceFrameInterval(last, 5.05), 0.05f, 1e-6f);
}

TEST(PipelineRules, EdgeSmoothingFactor) {
    EXPECT_NEAR(pipeline::edgeSmoothingFactor(0.8f, 1.0f / 60.0f), 0.72f, 1e-5f);        // amin 0.28
    EXPECT_NEAR(pipeline::edgeSmoothingFactor(0.8f, 1.0f / 30.0f), 0.72f * 0.72f, 1e-5f);  // amin about 0.48
    EXPECT_EQ(pipeline::edgeSmoothingFactor(0.0f, 1.0f / 60.0f), 0.0f);
    EXPECT_EQ(pipeline::edgeSmoothingFactor(-0.5f, 1.0f / 90.0f), 0.0f);  // no NaN from a negative base
    EXPECT_EQ(pipeline::edgeSmoothingFactor(kNaN, 1.0f / 60.0f), 0.0f);
}

TEST(PipelineRules, BarClockCountsWrapsOfMoreThanHalfABar) {
    pipeline::BarClock clock;
    EXPECT_FLOAT_EQ(clock.advance(0.6f), 0.6f);
    EXPECT_FLOAT_EQ(clock.advance(0.1f), 0.1f);  // a drop of 0.5 is no wrap
    EXPECT_FLOAT_EQ(clock.advance(0.95f), 0.95f);
    EXPECT_FLOAT_EQ(clock.advance(0.02f), 1.02f);
    EXPECT_FLOAT_EQ(clock.advance(0.5f), 1.5f);
    EXPECT_FLOAT_EQ(clock.advance(kNaN), 1.0f);  // a phase that is not a number counts as 0
    clock.reset();
    EXPECT_FLOAT_EQ(clock.advance(0.3f), 0.3f);
}

// beatClock counts bars modulo 1024: after a week at 174 BPM it still steps by a frame's share of a bar,
// to 2^-13 bar, at 144 and 60 frames per second, across the wrap too, and it goes on from 1023.x to 0.x.
TEST(PipelineRules, BarClockKeepsItsResolutionForAWeek) {
    const double barsPerSecond = 174.0 / 240.0;
    const double weekOfBars = std::ceil(604800.0 * barsPerSecond);
    for (double fps : {144.0, 60.0}) {
        pipeline::BarClock clock;
        for (double b = 0; b < weekOfBars; b += 1.0) {
            clock.advance(0.7f);
            clock.advance(0.1f);  // a drop of 0.6: a bar
        }
        ASSERT_EQ(clock.bars(), std::fmod(weekOfBars, 1024.0));
        const double step = barsPerSecond / fps;
        double bars = weekOfBars;
        float last = clock.advance(0.0f);
        int wraps = 0;
        for (double done = 0; done < 900.0; done += step) {
            bars += step;
            const float beat = clock.advance(static_cast<float>(bars - std::floor(bars)));
            float d = beat - last;
            if (d < -512.0f) {
                d += 1024.0f;
                ++wraps;
            }
            ASSERT_NEAR(d, step, 1.0 / 8192) << fps << " frames per second, " << done << " bars on";
            ASSERT_GE(beat, 0.0f);
            ASSERT_LT(beat, 1024.0f);
            last = beat;
        }
        EXPECT_EQ(wraps, 1);
    }
    pipeline::BarClock wrap;
    for (int b = 0; b < 1023; ++b) {
        wrap.advance(0.7f);
        wrap.advance(0.1f);
    }
    EXPECT_FLOAT_EQ(wrap.advance(0.9f), 1023.9f);
    EXPECT_FLOAT_EQ(wrap.advance(0.02f), 0.02f);
}

}  // namespace
