// The motion field, made in the mask downsample's draw, on synthetic pictures: thresholds, decay per frame
// and per second, spreading of the history, warm-up.
#include <gtest/gtest.h>

#include <cmath>

#include "kit/FrameBindings.h"
#include "pipeline/records/DecayFactor.h"
#include "pipeline/fields/MaskField.h"
#include "tests/gl/MotionSupport.h"

namespace {

using pipeline::MaskField;
using pipeline::decayPerFrame;
using testgl::FloatTexture;
using testmotion::Vec4;

constexpr int kW = 480, kH = 16;       // field grid of the tests
constexpr float kHalfTolerance = 2e-3f;  // RGBA16F read-back

float luma(float v) { return v * (0.299f + 0.587f + 0.114f); }

class MotionFieldPass : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PIPELINE_GL();
        ASSERT_TRUE(pass_.compileDownsample() && pass_.compileBlur() && pass_.compileMotion());
        pipeline::FrameState state;
        ASSERT_TRUE(grid_.ensure(kH, true, false, state));
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        pass_.release();
        grid_.release();
    }

    // One frame of a uniform grey picture (premultiplied, opaque); the picture is twice the grid's size so
    // each of the four taps reads one picture texel.
    std::vector<Vec4> frame(float grey, float sens, float decay) {
        FloatTexture input(2 * kW, 2 * kH, testpipe::uniformTexels(2 * kW, 2 * kH, {grey, grey, grey, 1}), true);
        return frameOf(input.id(), sens, decay);
    }
    // Alternately at Scope "Person" and "Full Frame": the motion field is the same either way.
    std::vector<Vec4> frameOf(GLuint input, float sens, float decay) {
        MaskField::Inputs in;
        in.input = input;
        in.maskMode = (frames_++ & 1) ? 2.0f : 0.0f;
        MaskField::Motion m;
        m.sens = sens;
        m.decay = decay;
        m.warmUp = &warmUp_;
        kit::FrameBindings bindings(kit::boundDrawFramebuffer());
        pass_.run(bindings, testpipe::quad(), grid_, in, maskWarmUp_, &m);
        return testpipe::readBack(grid_.motion().newest());
    }
    void warmUp() {
        while (warmUp_.warm() < 0.5f) frame(0.5f, 0.5f, 0.9f);
    }

    MaskField pass_;
    pipeline::FieldGrid grid_;
    pipeline::WarmUp warmUp_, maskWarmUp_;
    int frames_ = 0;
};

TEST(MotionDecay, PerFrameFactorFollowsTheFrameInterval) {
    struct Case {
        float param, interval, expected;
    };
    const Case cases[] = {
        {0.9f, 1.0f / 60.0f, 0.9f},        // at 60 frames per second the parameter itself
        {0.9f, 1.0f / 30.0f, 0.81f},       // at 30 its square: the same per second
        {0.9f, 1.0f / 120.0f, std::sqrt(0.9f)},
        {0.0f, 1.0f / 60.0f, 0.0f},
        {1.5f, 1.0f / 60.0f, 0.999f},      // above 0.999 behaves as 0.999
        {-0.5f, 1.0f / 60.0f, 0.0f},
        {NAN, 1.0f / 60.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(decayPerFrame(c.param, c.interval), c.expected, 1e-6f) << c.param << " at " << c.interval;
}

TEST_F(MotionFieldPass, WarmUpFramesReportNoMotionButCarryTheLuma) {
    // A full change on each of the first three frames: only the third registers.
    const float greys[] = {0.0f, 1.0f, 0.0f};
    for (int f = 0; f < 3; ++f) {
        const Vec4 v = testpipe::texelAt(frame(greys[f], 0.5f, 0.9f), kW, 10, 8);
        EXPECT_NEAR(v[1], f < 2 ? 0.0f : 1.0f, kHalfTolerance) << "raw, frame " << f;
        EXPECT_NEAR(v[0], f < 2 ? 0.0f : 1.0f, kHalfTolerance) << "history, frame " << f;
        EXPECT_NEAR(v[2], luma(greys[f]), kHalfTolerance) << "luma, frame " << f;
        EXPECT_EQ(v[3], 1.0f);
    }
    EXPECT_EQ(warmUp_.count(), 0);
}

TEST_F(MotionFieldPass, SensitivityThresholds) {
    // |luma change| against raw motion: Motion_Sens 0 registers from 0.14 and is full at 0.37, Motion_Sens 1
    // from 0.012 and full at 0.05.
    struct Case {
        float sens, change, raw;
    };
    const Case cases[] = {
        {0.0f, 0.13f, 0.0f}, {0.0f, 0.14f, 0.0f}, {0.0f, 0.255f, 0.5f}, {0.0f, 0.37f, 1.0f}, {0.0f, 0.45f, 1.0f},
        {1.0f, 0.011f, 0.0f}, {1.0f, 0.031f, 0.5f}, {1.0f, 0.05f, 1.0f},
        {0.5f, 0.076f, 0.0f}, {0.5f, 0.21f, 1.0f},  // threshold 0.076, full at 0.21
        // A host's out-of-range value acts as the nearest end instead of turning the ramp around.
        {2.0f, 0.031f, 0.5f}, {-1.0f, 0.255f, 0.5f},
    };
    warmUp();
    for (const Case& c : cases) {
        frame(0.25f, c.sens, 0.0f);
        const float grey = 0.25f + c.change / luma(1.0f);
        const Vec4 v = testpipe::texelAt(frame(grey, c.sens, 0.0f), kW, 5, 5);
        EXPECT_NEAR(v[1], c.raw, kHalfTolerance) << "sens " << c.sens << ", change " << c.change;
        EXPECT_NEAR(v[0], c.raw, kHalfTolerance) << "decay 0: the history is the raw motion";
    }
}

TEST_F(MotionFieldPass, StillPictureDecaysByTheFactorPerFrameAndReachesZero) {
    warmUp();
    frame(0.0f, 0.5f, 0.9f);
    ASSERT_NEAR(testpipe::texelAt(frame(1.0f, 0.5f, 0.9f), kW, 7, 7)[0], 1.0f, kHalfTolerance);
    // From 1.0 in a uniform region at Motion_Decay 0.9 and 60 frames per second: below 0.01 after 44 frames.
    float last = 1.0f;
    for (int f = 1; f <= 44; ++f) {
        const std::vector<Vec4> field = frame(1.0f, 0.5f, decayPerFrame(0.9f, 1.0f / 60.0f));
        const Vec4 v = testpipe::texelAt(field, kW, 7, 7);
        ASSERT_EQ(v[1], 0.0f) << "a still picture has no raw motion, frame " << f;
        ASSERT_NEAR(v[0], 0.9f * last, 1e-3f * last) << "frame " << f;  // half-float rounding per frame
        last = v[0];
    }
    EXPECT_LT(testpipe::texelAt(testpipe::readBack(grid_.motion().newest()), kW, 7, 7)[0], 0.01f);
    for (int f = 0; f < 200; ++f) frame(1.0f, 0.5f, 0.9f);
    EXPECT_EQ(testmotion::maxOf(testpipe::readBack(grid_.motion().newest()), 0), 0.0f) << "the history must not stick";
}

TEST_F(MotionFieldPass, HistoryDecaysTheSamePerSecondAtThirtyAndSixtyFramesPerSecond) {
    float afterOneSecond[2] = {0, 0};
    const int rates[2] = {30, 60};
    for (int i = 0; i < 2; ++i) {
        warmUp();
        frame(0.0f, 0.5f, 0.9f);
        frame(1.0f, 0.5f, 0.9f);  // history 1.0 everywhere
        const float decay = decayPerFrame(0.9f, 1.0f / static_cast<float>(rates[i]));
        std::vector<Vec4> field;
        for (int f = 0; f < rates[i]; ++f) field = frame(1.0f, 0.5f, decay);
        afterOneSecond[i] = testpipe::texelAt(field, kW, 7, 7)[0];
    }
    EXPECT_NEAR(afterOneSecond[0], std::pow(0.9f, 60.0f), 1e-4f);
    EXPECT_NEAR(afterOneSecond[0], afterOneSecond[1], 1e-4f);
}

TEST_F(MotionFieldPass, HistorySpreadsToItsFourNeighbours) {
    warmUp();
    // Last frame: history 1.0 in one texel, the luma of the picture everywhere (so no raw motion).
    const float grey = 0.5f;
    std::vector<Vec4> prev = testpipe::uniformTexels(kW, kH, {0, 0, luma(grey), 1});
    prev[8 * kW + 12][0] = 1.0f;
    testmotion::upload(grid_.motion().newest(), prev);
    const float decay = 0.8f;
    const std::vector<Vec4> field = frame(grey, 0.5f, decay);
    auto hist = [&](int x, int y) { return testpipe::texelAt(field, kW, x, y)[0]; };
    EXPECT_NEAR(hist(12, 8), 0.5f * decay, kHalfTolerance);             // half its own
    for (const auto& [x, y] : {std::pair{11, 8}, {13, 8}, {12, 7}, {12, 9}})
        EXPECT_NEAR(hist(x, y), 0.125f * decay, kHalfTolerance) << x << "," << y;  // a quarter of half
    EXPECT_EQ(hist(13, 9), 0.0f) << "diagonals are not neighbours";
    EXPECT_EQ(hist(14, 8), 0.0f);
}

TEST_F(MotionFieldPass, MovingSquareLeavesAFadingTrailAndStopsRegisteringWhenItStops) {
    // A bright square of 4 x 4 field texels moves right by one field texel per frame, then stops.
    auto picture = [](int left) {
        std::vector<Vec4> px = testpipe::uniformTexels(2 * kW, 2 * kH, {0.1f, 0.1f, 0.1f, 1});
        for (int y = 12; y < 20; ++y)
            for (int x = 2 * left; x < 2 * left + 8; ++x) px[static_cast<size_t>(y * 2 * kW + x)] = {0.9f, 0.9f, 0.9f, 1};
        return px;
    };
    std::vector<Vec4> field;
    {
        FloatTexture start(2 * kW, 2 * kH, picture(4), true);
        while (warmUp_.warm() < 0.5f) frameOf(start.id(), 0.6f, 0.9f);
    }
    for (int left = 4; left <= 14; ++left) {
        FloatTexture input(2 * kW, 2 * kH, picture(left), true);
        field = frameOf(input.id(), 0.6f, 0.9f);
    }
    // Moving: raw motion at the leading and trailing columns, none inside; a trail behind.
    auto at = [&](int x, int ch) { return testpipe::texelAt(field, kW, x, 7)[static_cast<size_t>(ch)]; };
    EXPECT_NEAR(at(13, 1), 1.0f, kHalfTolerance) << "trailing column, now background";
    EXPECT_NEAR(at(17, 1), 1.0f, kHalfTolerance) << "leading column, now square";
    EXPECT_EQ(at(15, 1), 0.0f) << "inside the square nothing changed";
    EXPECT_GT(at(10, 0), 0.2f) << "the trail behind the square";
    EXPECT_EQ(at(25, 0), 0.0f) << "ahead of the square";
    // Stopped: no raw motion from the next frame on, the history fades.
    FloatTexture still(2 * kW, 2 * kH, picture(14), true);
    const float before = at(13, 0);
    field = frameOf(still.id(), 0.6f, 0.9f);
    EXPECT_EQ(testmotion::maxOf(field, 1), 0.0f);
    EXPECT_LT(at(13, 0), before);
}

}  // namespace
