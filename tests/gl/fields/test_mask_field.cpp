// The mask field passes on synthetic inputs: mask modes, blur kernels and borders, temporal smoothing, at
// Scope "Person" (downsample, two blurs, smoothing in the second) and "Full Frame" (the downsample alone).
#include <gtest/gtest.h>

#include <cmath>

#include "kit/FrameBindings.h"
#include "pipeline/fields/MaskField.h"
#include "tests/gl/MotionSupport.h"

namespace {

using pipeline::FieldGrid;
using pipeline::MaskField;
using pipeline::RenderTarget;
using testgl::FloatTexture;
using testpipe::Vec4;

constexpr float kHalfTolerance = 2e-3f;  // RGBA16F read-back

float luma(float r, float g, float b) { return 0.299f * r + 0.587f * g + 0.114f * b; }

class MaskFieldPasses : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PIPELINE_GL();
        ASSERT_TRUE(passes_.compileDownsample() && passes_.compileBlur());
    }
    void TearDown() override {
        passes_.release();
        grid_.release();
    }

    // All four passes over a field grid of `rows` rows from a uniform straight colour with alpha.
    std::vector<Vec4> fieldOf(Vec4 premultiplied, float maskMode, float lumaKey, int rows = 16) {
        pipeline::FrameState state;
        EXPECT_TRUE(grid_.ensure(rows, false, false, state));
        FloatTexture input(8, 8, testpipe::uniformTexels(8, 8, premultiplied), true);
        MaskField::Inputs in;
        in.input = input.id();
        in.maskMode = maskMode;
        in.lumaKey = lumaKey;
        in.amin = 0.28f;
        pipeline::WarmUp warmUp;  // fresh: the field passes unsmoothed
        kit::FrameBindings bindings(kit::boundDrawFramebuffer());
        passes_.run(bindings, testpipe::quad(), grid_, in, warmUp);
        return testpipe::readBack(grid_.maskField().newest());
    }

    MaskField passes_;
    FieldGrid grid_;
};

TEST_F(MaskFieldPasses, MaskModes) {
    struct Case {
        const char* what;
        float mode, key;
        Vec4 straight;  // straight colour and alpha of the whole input
        float mask;
    };
    const Case cases[] = {
        {"full frame over transparent input", 2.0f, 0.12f, {0, 0, 0, 0}, 1.0f},
        {"full frame", 2.0f, 0.12f, {0.2f, 0.4f, 0.6f, 0.5f}, 1.0f},
        {"alpha", 0.0f, 0.12f, {0.2f, 0.4f, 0.6f, 0.5f}, 0.5f},
        {"alpha, transparent", 0.0f, 0.12f, {1, 1, 1, 0}, 0.0f},
        {"unknown mode reads as alpha", 3.0f, 0.12f, {0.2f, 0.4f, 0.6f, 0.25f}, 0.25f},
        {"luma key: 0.08 is out", 1.0f, 0.12f, {0.08f, 0.08f, 0.08f, 1}, 0.0f},
        {"luma key: 0.16 is in", 1.0f, 0.12f, {0.16f, 0.16f, 0.16f, 1}, 1.0f},
        {"luma key: at the key, half", 1.0f, 0.12f, {0.12f, 0.12f, 0.12f, 1}, 0.5f},
        {"luma key: a quarter into the ramp", 1.0f, 0.12f, {0.10f, 0.10f, 0.10f, 0.6f}, 0.15625f},
        {"luma key uses straight colour", 1.0f, 0.12f, {0.16f, 0.16f, 0.16f, 0.5f}, 1.0f},
        {"luma key: alpha below 1e-4 is out", 1.0f, 0.0f, {0, 0, 0, 5e-5f}, 0.0f},
        {"luma key: alpha above 1e-4 counts", 1.0f, 0.0f, {0, 0, 0, 2e-4f}, 0.5f},
    };
    for (const Case& c : cases) {
        const Vec4& s = c.straight;
        const std::vector<Vec4> field =
            fieldOf({s[0] * s[3], s[1] * s[3], s[2] * s[3], s[3]}, c.mode, c.key);
        const float expectedLuma = luma(s[0], s[1], s[2]) * s[3];
        int bad = 0;
        for (const Vec4& v : field) {
            const bool ok = std::fabs(v[0] - c.mask) < kHalfTolerance && std::fabs(v[1] - c.mask) < kHalfTolerance &&
                            std::fabs(v[2] - c.mask) < kHalfTolerance &&
                            std::fabs(v[3] - expectedLuma) < kHalfTolerance;
            if (!ok && bad++ == 0)
                ADD_FAILURE() << c.what << ": got (" << v[0] << ", " << v[1] << ", " << v[2] << ", " << v[3]
                              << "), mask " << c.mask << ", luma " << expectedLuma;
        }
    }
}

TEST_F(MaskFieldPasses, ReadsOnlyThePictureInsideMaxUV) {
    // An opaque picture in the left half of its texture, transparent padding on the right.
    const int w = 64, h = 32;
    std::vector<Vec4> texels;
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) texels.push_back(x < w / 2 ? Vec4{1, 1, 1, 1} : Vec4{0, 0, 0, 0});
    FloatTexture input(w, h, texels, true);
    pipeline::FrameState state;
    ASSERT_TRUE(grid_.ensure(16, false, false, state));
    MaskField::Inputs in;
    in.input = input.id();
    in.maxU = 0.5f;
    pipeline::WarmUp warmUp;
    kit::FrameBindings bindings(kit::boundDrawFramebuffer());
    passes_.run(bindings, testpipe::quad(), grid_, in, warmUp);
    const std::vector<Vec4> mask = testpipe::readBack(grid_.maskField().newest());
    // The last field column's taps lean into the padding by the input's own filtering; the rest is whole.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 470; ++x) ASSERT_NEAR(testpipe::texelAt(mask, 480, x, y)[0], 1.0f, kHalfTolerance) << x;
}

// Field texels as an opaque-alpha input of twice the grid's size: each of the four taps reads one texel.
std::vector<Vec4> inputOfMask(int rows, bool (*masked)(int x, int y)) {
    std::vector<Vec4> px;
    for (int y = 0; y < 2 * rows; ++y)
        for (int x = 0; x < 960; ++x) px.push_back(masked(x / 2, y / 2) ? Vec4{0.7f, 0.7f, 0.7f, 1} : Vec4{0, 0, 0, 0});
    return px;
}

TEST_F(MaskFieldPasses, BlurKernels) {
    // A one-texel column of mask at 240: uniform in y, so after both passes g and b hold the horizontal
    // kernels' weights and r the column itself.
    const int rows = 16, x0 = 240;
    pipeline::FrameState state;
    ASSERT_TRUE(grid_.ensure(rows, false, false, state));
    FloatTexture input(960, 2 * rows, inputOfMask(rows, [](int x, int) { return x == 240; }), true);
    MaskField::Inputs in;
    in.input = input.id();
    pipeline::WarmUp warmUp;
    kit::FrameBindings bindings(kit::boundDrawFramebuffer());
    passes_.run(bindings, testpipe::quad(), grid_, in, warmUp);
    const std::vector<Vec4> out = testpipe::readBack(grid_.maskField().newest());

    float ws = 0, wl = 0;
    for (int i = -4; i <= 4; ++i) ws += std::exp(-i * i / 8.0f);
    for (int i = -7; i <= 7; ++i) wl += std::exp(-i * i / 32.0f);
    for (int x = x0 - 25; x <= x0 + 25; ++x) {
        const int d = x - x0;
        const float small = std::abs(d) <= 4 ? std::exp(-d * d / 8.0f) / ws : 0.0f;
        const float large = (d % 3 == 0 && std::abs(d) <= 21) ? std::exp(-(d / 3) * (d / 3) / 32.0f) / wl : 0.0f;
        const Vec4 v = testpipe::texelAt(out, 480, x, 7);
        EXPECT_NEAR(v[0], d == 0 ? 1.0f : 0.0f, kHalfTolerance) << d;  // r passes through
        EXPECT_NEAR(v[1], small, kHalfTolerance) << d;
        EXPECT_NEAR(v[2], large, kHalfTolerance) << d;
        EXPECT_NEAR(v[3], d == 0 ? luma(0.7f, 0.7f, 0.7f) : 0.0f, kHalfTolerance) << d;  // a passes through
    }
}

TEST_F(MaskFieldPasses, BlurKeepsABorderMaskAtFullValue) {
    // Mask over the 30 left columns, then over the 30 bottom rows: both blurs stay 1 at the border.
    const int rows = 64;
    struct Case {
        bool (*masked)(int, int);
        bool horizontal;
    };
    const Case cases[] = {{[](int x, int) { return x < 30; }, true}, {[](int, int y) { return y < 30; }, false}};
    for (const Case& c : cases) {
        pipeline::FrameState state;
        ASSERT_TRUE(grid_.ensure(rows, false, false, state));
        FloatTexture input(960, 2 * rows, inputOfMask(rows, c.masked), true);
        MaskField::Inputs in;
        in.input = input.id();
        pipeline::WarmUp warmUp;
        kit::FrameBindings bindings(kit::boundDrawFramebuffer());
        passes_.run(bindings, testpipe::quad(), grid_, in, warmUp);
        const std::vector<Vec4> out = testpipe::readBack(grid_.maskField().newest());
        for (int i = 0; i < 6; ++i) {
            const Vec4 v = c.horizontal ? testpipe::texelAt(out, 480, i, 30) : testpipe::texelAt(out, 480, 100, i);
            EXPECT_NEAR(v[1], 1.0f, kHalfTolerance) << i;
            EXPECT_NEAR(v[2], 1.0f, kHalfTolerance) << i;
        }
    }
}

TEST_F(MaskFieldPasses, SmoothingStepsPerChannel) {
    // The previous field against a uniform input whose field is (0.55, 0.55, 0.55, luma 0.5): r changes by
    // 0.05, g by 0.35, b by 0.55 and a by 0.2; at Scope "Full Frame" r, g and b become 1.
    const Vec4 prev{0.5f, 0.2f, 0.0f, 0.3f};
    const float k3 = 0.28f + testmotion::smoothstep(0.06f, 0.35f, 0.2f);
    struct Case {
        float mode, amin;
        bool warm;
        Vec4 expected;
    };
    const Case cases[] = {
        // Small changes move amin of the way; 0.35 and more are taken at once.
        {0.0f, 0.28f, true, {0.5f + 0.28f * 0.05f, 0.55f, 0.55f, 0.3f + k3 * 0.2f}},
        // Warming up, or amin 1 (edge smoothing off): the current field passes.
        {0.0f, 0.28f, false, {0.55f, 0.55f, 0.55f, 0.5f}},
        {0.0f, 1.0f, true, {0.55f, 0.55f, 0.55f, 0.5f}},
        {2.0f, 0.28f, true, {1.0f, 1.0f, 1.0f, 0.3f + k3 * 0.2f}},
        {2.0f, 0.28f, false, {1.0f, 1.0f, 1.0f, 0.5f}},
    };
    pipeline::FrameState state;
    ASSERT_TRUE(grid_.ensure(16, false, false, state));
    const float grey = 0.5f / luma(1, 1, 1);  // premultiplied: straight 0.909 at alpha 0.55
    FloatTexture input(8, 8, testpipe::uniformTexels(8, 8, {grey, grey, grey, 0.55f}), true);
    for (const Case& c : cases) {
        testmotion::fill(grid_.maskField().newest(), prev);
        MaskField::Inputs in;
        in.input = input.id();
        in.maskMode = c.mode;
        in.amin = c.amin;
        pipeline::WarmUp warmUp;
        if (c.warm) {
            warmUp.countDown();
            warmUp.countDown();
        }
        kit::FrameBindings bindings(kit::boundDrawFramebuffer());
        passes_.run(bindings, testpipe::quad(), grid_, in, warmUp);
        const Vec4 v = testpipe::texelAt(testpipe::readBack(grid_.maskField().newest()), 480, 200, 8);
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_NEAR(v[ch], c.expected[ch], kHalfTolerance) << "mode " << c.mode << " amin " << c.amin << " warm "
                                                               << c.warm << " ch " << ch;
    }
}

}  // namespace
