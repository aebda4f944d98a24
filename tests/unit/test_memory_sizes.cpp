// Size rules of the effect memory: echo slots and state pair from the viewport with the pixel cap, the
// pre target from the render size, the capture interval.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pipeline/memory/MemorySizes.h"

namespace {

using pipeline::PreSettings;
using pipeline::Size;

TEST(MemorySizes, EchoAndStateFollowTheViewportWithinTheCap) {
    struct Case {
        int vw, vh;
        float scale;
        Size want;
    };
    const Case cases[] = {
        {1920, 1080, 0.5f, {960, 540}},    // history scale 0.5
        {1280, 720, 0.5f, {640, 360}},
        {1280, 720, 1.0f, {1280, 720}},    // state scale 1.0
        {7680, 4320, 1.0f, {1920, 1080}},  // the cap scales both sides by 0.25
        {3840, 2160, 0.5f, {1920, 1080}},  // exactly at the cap: unchanged
        {10, 10, 0.5f, {8, 8}},            // at least 8 a side
        {33, 21, 0.5f, {17, 11}},          // 16.5 and 10.5 round away from zero
        {16000, 10, 1.0f, {16000, 10}},    // a strip within the cap keeps its shape
        {100000, 100, 1.0f, {45536, 45}},  // 10 M pixels: both sides times 1 / sqrt(4.82...), truncated
        {640, 360, 0.0f, {8, 8}},
        {640, 360, std::numeric_limits<float>::quiet_NaN(), {8, 8}},
    };
    for (const Case& c : cases) {
        const Size got = pipeline::memorySize(c.vw, c.vh, c.scale);
        EXPECT_EQ(got.width, c.want.width) << c.vw << "x" << c.vh << " scale " << c.scale;
        EXPECT_EQ(got.height, c.want.height) << c.vw << "x" << c.vh << " scale " << c.scale;
        EXPECT_LE(static_cast<double>(got.width) * got.height, pipeline::kMemoryPixelCap);
    }
}

TEST(MemorySizes, PixelCapKeepsEightASide) {
    EXPECT_EQ(pipeline::capPixels({100000, 9}, 4096.0), (Size{6746, 8}));
    EXPECT_EQ(pipeline::capPixels({64, 64}, 4096.0), (Size{64, 64}));
    EXPECT_EQ(pipeline::capPixels({65, 64}, 4096.0), (Size{64, 63}));
}

TEST(MemorySizes, PreSizeNeverBelow720LinesAndFullSizeForSmallOutputs) {
    struct Case {
        const char* what;
        Size render;
        PreSettings settings;
        Size want;
        GLenum format;
    };
    PreSettings fixed;
    fixed.fixedWidth = 256;
    fixed.fixedHeight = 256;
    PreSettings halfFixed;  // a width alone is no fixed size
    halfFixed.fixedWidth = 256;
    PreSettings quarter;
    quarter.scale = 0.25f;
    PreSettings tinyBudget;
    tinyBudget.pixelBudget = 100.0;  // counts as 4096
    PreSettings smallBudget;
    smallBudget.pixelBudget = 230400.0;  // 640 x 360
    PreSettings full;
    full.scale = 1.0f;
    PreSettings nanScale;
    nanScale.scale = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"1080 lines: s raised to 720 / 1080", {1920, 1080}, {}, {1280, 720}, GL_RGBA16F},
        {"720 lines: s raised to 1", {1280, 720}, {}, {1280, 720}, GL_RGBA16F},
        // Half of 2160 lines is 1080, above 720: s stays 0.5 and the budget brings 1920 x 1080 down.
        {"2160 lines: the budget", {3840, 2160}, {}, {1357, 763}, GL_RGBA16F},
        {"fixed 256 x 256", {1920, 1080}, fixed, {256, 256}, GL_RGBA32F},
        {"fixed, whatever the output", {16, 16}, fixed, {256, 256}, GL_RGBA32F},
        {"fixed width without a height", {1280, 720}, halfFixed, {1280, 720}, GL_RGBA16F},
        {"small output: full size", {320, 180}, quarter, {320, 180}, GL_RGBA16F},
        {"render minimum 16", {16, 16}, {}, {16, 16}, GL_RGBA16F},
        {"tall output: half of 1920 lines is already above 720", {1080, 1920}, {}, {540, 960}, GL_RGBA16F},
        {"8K: the budget", {7680, 4320}, {}, {1357, 763}, GL_RGBA16F},
        {"quarter scale on 2160 lines: raised to 720", {3840, 2160}, quarter, {1280, 720}, GL_RGBA16F},
        {"budget below 4096 counts as 4096", {1280, 720}, tinyBudget, {85, 48}, GL_RGBA16F},
        {"budget caps the 720 lines", {1920, 1080}, smallBudget, {640, 360}, GL_RGBA16F},
        {"scale 1 on a large output", {2560, 1440}, full, {1357, 763}, GL_RGBA16F},
        {"scale not a number", {1280, 720}, nanScale, {8, 8}, GL_RGBA16F},
    };
    for (const Case& c : cases) {
        const Size got = pipeline::preSize(c.render, c.settings);
        EXPECT_EQ(got.width, c.want.width) << c.what;
        EXPECT_EQ(got.height, c.want.height) << c.what;
        EXPECT_EQ(pipeline::preFormat(c.settings), c.format) << c.what;
    }
}

TEST(MemorySizes, CaptureIntervalIsDelayRaisedTo0_02OrTheDefault) {
    struct Case {
        bool hasDelay;
        float delay, fallback, want;
    };
    const Case cases[] = {
        {true, 0.25f, 0.1f, 0.25f},
        {true, 0.02f, 0.1f, 0.02f},
        {true, 0.0f, 0.1f, 0.02f},
        {true, -3.0f, 0.1f, 0.02f},
        {true, std::numeric_limits<float>::quiet_NaN(), 0.1f, 0.02f},
        {false, 0.0f, 0.1f, 0.1f},
        {false, 0.5f, 0.3f, 0.3f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pipeline::captureInterval(c.hasDelay, c.delay, c.fallback), c.want) << c.delay << " " << c.hasDelay;
}

}  // namespace
