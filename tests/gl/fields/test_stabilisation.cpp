// Input stabilisation on synthetic inputs: what passes, what is smoothed, what colour fading edges keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kit/FrameBindings.h"
#include "pipeline/fields/Stabilisation.h"
#include "tests/gl/PipelineSupport.h"

namespace {

using pipeline::Size;
using pipeline::Stabilisation;
using testgl::FloatTexture;
using testpipe::Vec4;

constexpr float kByte = 1.0f / 255.0f;  // RGBA8 read-back
constexpr float kAmin = 0.28f;           // Edge_Smooth 0.8 at 60 frames per second

class StabilisationPass : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PIPELINE_GL();
        ASSERT_TRUE(stab_.compile());
        ASSERT_EQ(stab_.ensurePair({4, 4}), Stabilisation::Pair::Recreated);
    }
    void TearDown() override { stab_.release(); }

    // One frame of a uniform premultiplied input; returns the stabilised texel.
    Vec4 frame(Vec4 premultiplied, float amin = kAmin) {
        FloatTexture input(4, 4, testpipe::uniformTexels(4, 4, premultiplied), true);
        kit::FrameBindings bindings(kit::boundDrawFramebuffer());
        stab_.run(bindings, testpipe::quad(), input.id(), amin, warmUp_);
        return testpipe::readBack(stab_.pair().newest())[5];
    }
    void warmUp() {
        while (warmUp_.warm() < 0.5f) frame({0, 0, 0, 1});
    }

    Stabilisation stab_;
    pipeline::WarmUp warmUp_;
};

TEST_F(StabilisationPass, PairIsRecreatedOnlyWhenItsSizeChangesOrCannotBeHad) {
    EXPECT_EQ(stab_.ensurePair({4, 4}), Stabilisation::Pair::Ready);
    EXPECT_EQ(stab_.ensurePair({8, 4}), Stabilisation::Pair::Recreated);
    EXPECT_EQ(stab_.pair().newest().width(), 8);
    EXPECT_EQ(stab_.pair().older().format(), GLenum(GL_RGBA8));
    EXPECT_EQ(stab_.ensurePair({0, 0}), Stabilisation::Pair::Failed);
    EXPECT_FALSE(stab_.pair().complete());
    EXPECT_EQ(stab_.size(), (Size{0, 0}));
    EXPECT_EQ(stab_.ensurePair({8, 4}), Stabilisation::Pair::Recreated);  // tried again
}

TEST_F(StabilisationPass, OpaqueInputPassesUnchanged) {
    const Vec4 colours[] = {{0.2f, 0.6f, 1.0f, 1}, {1, 0, 0.4f, 1}, {0.5f, 0.5f, 0.5f, 1}, {0, 0.8f, 0.1f, 1}};
    for (const Vec4& c : colours) {
        const Vec4 out = frame(c);
        for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(out[ch], c[ch], kByte) << ch;
    }
    ASSERT_GT(warmUp_.warm(), 0.5f);  // the later frames ran smoothed
}

TEST_F(StabilisationPass, VanishingAlphaTakesTheNewAlphaAtOnceWithThePreviousColour) {
    // Transparent in both frames: transparent black, no division by zero.
    for (int i = 0; i < 3; ++i) {
        const Vec4 gone = frame({0, 0, 0, 0});
        for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(gone[ch], 0.0f) << i;
    }
    warmUp();
    frame({0.0f, 0.6f, 0.3f, 1.0f});                    // straight (0, 0.6, 0.3)
    const Vec4 out = frame({0.01f, 0.0f, 0.0f, 0.01f});  // straight red at alpha 0.01
    EXPECT_NEAR(out[3], 0.01f, kByte);
    EXPECT_NEAR(out[0], 0.0f, 0.5f * kByte);
    EXPECT_NEAR(out[1], 0.6f * out[3], kByte);
    EXPECT_NEAR(out[2], 0.3f * out[3], kByte);
}

TEST_F(StabilisationPass, FlickerIsDampedTowardsTheRunningAverage) {
    warmUp();
    float low = 1.0f, high = 0.0f, sum = 0.0f;
    for (int i = 0; i < 40; ++i) {
        const float a = i % 2 ? 0.85f : 0.80f;
        const float out = frame({a, a, a, a})[3];
        if (i >= 20) {
            low = std::min(low, out);
            high = std::max(high, out);
            sum += out;
        }
    }
    EXPECT_LT(high - low, 0.025f);  // the input swings by 0.05
    EXPECT_NEAR(sum / 20.0f, 0.825f, 0.01f);
}

TEST_F(StabilisationPass, WarmUpFramesAreUnsmoothed) {
    EXPECT_NEAR(frame({1, 1, 1, 1})[3], 1.0f, kByte);
    EXPECT_NEAR(frame({0.8f, 0.8f, 0.8f, 0.8f})[3], 0.8f, kByte);  // second frame: still the current alpha
    // Third: a change of 0.2 moves 0.28 + smoothstep(0.1, 0.45, 0.2) of the way.
    const float t = (0.2f - 0.1f) / 0.35f;
    const float k = kAmin + t * t * (3 - 2 * t);
    EXPECT_NEAR(frame({1, 1, 1, 1})[3], 0.8f + k * 0.2f, 1.5f * kByte);
}

}  // namespace
