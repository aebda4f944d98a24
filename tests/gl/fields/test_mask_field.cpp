// The mask field passes on synthetic inputs: mask modes, blur kernels and borders, temporal smoothing.
#include <gtest/gtest.h>

#include <cmath>

#include "pipeline/fields/MaskField.h"
#include "tests/gl/PipelineSupport.h"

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
        ASSERT_TRUE(passes_.compileDownsample() && passes_.compileBlur() && passes_.compileSmoothing());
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
        passes_.run(testpipe::quad(), grid_, in, warmUp);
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
    passes_.downsample(testpipe::quad(), grid_.mask(), input.id(), 0.5f, 1.0f, 0.0f, 0.12f);
    const std::vector<Vec4> mask = testpipe::readBack(grid_.mask());
    // The last field column's taps lean into the padding by the input's own filtering; the rest is whole.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 470; ++x) ASSERT_NEAR(testpipe::texelAt(mask, 480, x, y)[0], 1.0f, kHalfTolerance) << x;
}

TEST_F(MaskFieldPasses, BlurKernels) {
    // A one-texel line of mask at column 240: the horizontal pass spreads it by the two kernels' weights.
    const int w = 480, h = 4, x0 = 240;
    std::vector<Vec4> texels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) texels.push_back(x == x0 ? Vec4{1, 0.3f, 0.3f, 0.7f} : Vec4{0, 0, 0, 0.7f});
    FloatTexture src(w, h, texels, true);
    RenderTarget dst;
    ASSERT_TRUE(dst.create(w, h, GL_RGBA16F));
    passes_.blur(testpipe::quad(), dst, src.id(), 1.0f / w, 0.0f, 0.0f);
    const std::vector<Vec4> out = testpipe::readBack(dst);

    float ws = 0, wl = 0;
    for (int i = -4; i <= 4; ++i) ws += std::exp(-i * i / 8.0f);
    for (int i = -7; i <= 7; ++i) wl += std::exp(-i * i / 32.0f);
    for (int x = x0 - 25; x <= x0 + 25; ++x) {
        const int d = x - x0;
        const float small = std::abs(d) <= 4 ? std::exp(-d * d / 8.0f) / ws : 0.0f;
        const float large = (d % 3 == 0 && std::abs(d) <= 21) ? std::exp(-(d / 3) * (d / 3) / 32.0f) / wl : 0.0f;
        const Vec4 v = testpipe::texelAt(out, w, x, 1);
        EXPECT_NEAR(v[0], d == 0 ? 1.0f : 0.0f, kHalfTolerance) << d;  // r passes through
        EXPECT_NEAR(v[1], small, kHalfTolerance) << d;
        EXPECT_NEAR(v[2], large, kHalfTolerance) << d;
        EXPECT_NEAR(v[3], 0.7f, kHalfTolerance) << d;  // a passes through
    }
    dst.release();
}

TEST_F(MaskFieldPasses, BlurKeepsABorderMaskAtFullValue) {
    // Horizontal: mask (r) over the 30 left columns. Vertical: g and b over the 30 bottom rows.
    const int w = 480, h = 64;
    std::vector<Vec4> left, bottom;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            left.push_back(x < 30 ? Vec4{1, 0, 0, 0} : Vec4{0, 0, 0, 0});
            bottom.push_back(y < 30 ? Vec4{0, 1, 1, 0} : Vec4{0, 0, 0, 0});
        }
    FloatTexture leftTex(w, h, left, true), bottomTex(w, h, bottom, true);
    RenderTarget dst;
    ASSERT_TRUE(dst.create(w, h, GL_RGBA16F));

    passes_.blur(testpipe::quad(), dst, leftTex.id(), 1.0f / w, 0.0f, 0.0f);
    std::vector<Vec4> out = testpipe::readBack(dst);
    for (int x = 0; x < 6; ++x) {
        EXPECT_NEAR(testpipe::texelAt(out, w, x, 10)[1], 1.0f, kHalfTolerance) << x;
        EXPECT_NEAR(testpipe::texelAt(out, w, x, 10)[2], 1.0f, kHalfTolerance) << x;
    }
    passes_.blur(testpipe::quad(), dst, bottomTex.id(), 0.0f, 1.0f / h, 1.0f);
    out = testpipe::readBack(dst);
    for (int y = 0; y < 6; ++y) {
        EXPECT_NEAR(testpipe::texelAt(out, w, 100, y)[1], 1.0f, kHalfTolerance) << y;
        EXPECT_NEAR(testpipe::texelAt(out, w, 100, y)[2], 1.0f, kHalfTolerance) << y;
    }
    dst.release();
}

TEST_F(MaskFieldPasses, SmoothingStepsPerChannel) {
    // One texel; each channel changes by a different amount: 0.05, 0.35, a full jump and 0.2.
    const Vec4 prev{0.5f, 0.2f, 0.0f, 0.3f};
    const Vec4 cur{0.55f, 0.55f, 1.0f, 0.5f};
    FloatTexture prevTex(1, 1, {prev}), curTex(1, 1, {cur});
    RenderTarget dst;
    ASSERT_TRUE(dst.create(1, 1, GL_RGBA16F));
    auto smoothstep = [](float e0, float e1, float x) {
        const float t = std::fmin(std::fmax((x - e0) / (e1 - e0), 0.0f), 1.0f);
        return t * t * (3 - 2 * t);
    };
    struct Case {
        float amin, warm;
        Vec4 expected;
    };
    const float k3 = 0.28f + smoothstep(0.06f, 0.35f, 0.2f);
    const Case cases[] = {
        // Small changes move amin of the way; 0.35 and more are taken at once.
        {0.28f, 1.0f, {0.5f + 0.28f * 0.05f, 0.55f, 1.0f, 0.3f + k3 * 0.2f}},
        // Warming up, or amin 1 (edge smoothing off): the current field passes.
        {0.28f, 0.0f, cur},
        {1.0f, 1.0f, cur},
    };
    for (const Case& c : cases) {
        passes_.smooth(testpipe::quad(), dst, curTex.id(), prevTex.id(), c.amin, c.warm);
        const Vec4 v = testpipe::readBack(dst)[0];
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_NEAR(v[ch], c.expected[ch], kHalfTolerance) << "amin " << c.amin << " warm " << c.warm << " ch " << ch;
    }
    dst.release();
}

}  // namespace
