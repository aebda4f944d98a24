// Body physics on synthetic mask fields: a still body, a body moving at constant speed that then stops,
// the spring's drive, swing and clamps, Inertia 0 and warm-up.
#include <gtest/gtest.h>

#include <cmath>

#include "kit/FrameBindings.h"
#include "pipeline/fields/BodyPhysics.h"
#include "pipeline/fields/FieldGrid.h"
#include "tests/gl/MotionSupport.h"

namespace {

using pipeline::BodyPhysics;
using pipeline::FieldGrid;
using testgl::FloatTexture;
using testmotion::Vec4;

constexpr int kW = 480, kH = 16;  // the field grid's width; the bodies below are uniform in y
constexpr float kDt = 1.0f / 60.0f;
constexpr float kSigma = 0.05f;   // uv: the body's soft edge

class PhysicsPass : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PIPELINE_GL();
        ASSERT_TRUE(pass_.compile());
        for (size_t pair = 0; pair < 2; ++pair)
            for (int which = 0; which < 2; ++which) {
                ASSERT_TRUE(pairs_.at(pair, which).create(kW, kH, GL_RGBA16F));
                pipeline::clearToZero(pairs_.at(pair, which));
            }
        ASSERT_TRUE(pairs_.join());
        const int pad = FieldGrid::kGradientPad;
        ASSERT_TRUE(gradient_.create(kW + 2 * pad, kH + 2 * pad, GL_RGBA32F));
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        pass_.release();
        pairs_.release();
        gradient_.release();
    }

    // A mask field whose body is a vertical band centred at x = centre (uv): mask g falls off as a Gaussian,
    // luma a follows it at 0.4.
    static std::vector<Vec4> band(float centre) {
        std::vector<Vec4> px;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const float d = (static_cast<float>(x) + 0.5f) / kW - centre;
                const float g = std::exp(-d * d / (2.0f * kSigma * kSigma));
                px.push_back({g, g, g, 0.4f * g});
            }
        return px;
    }
    // One frame; returns the new physics target (rg velocity, ba displacement).
    std::vector<Vec4> frame(const std::vector<Vec4>& mask, float inertia = 1.0f, float dt = kDt) {
        FloatTexture field(kW, kH, mask, true);
        kit::FrameBindings bindings(kit::boundDrawFramebuffer());
        pass_.run(bindings, testpipe::quad(), pairs_, gradient_, field.id(), dt, inertia, warmUp_);
        return testpipe::readBack(pairs_.newest(FieldGrid::kPhysicsPair));
    }
    std::vector<Vec4> spring() { return testpipe::readBack(pairs_.newest(FieldGrid::kSpringPair)); }
    static Vec4 at(const std::vector<Vec4>& t, float u) {
        return testpipe::texelAt(t, kW, std::min(kW - 1, static_cast<int>(u * kW)), kH / 2);
    }
    static float maxAbs(const std::vector<Vec4>& t, int from, int to) {
        float m = 0.0f;
        for (const Vec4& v : t)
            for (int c = from; c <= to; ++c) m = std::max(m, std::fabs(v[static_cast<size_t>(c)]));
        return m;
    }
    void warmUp(const std::vector<Vec4>& mask) {
        while (warmUp_.warm() < 0.5f) frame(mask);
    }

    BodyPhysics pass_;
    pipeline::PingPongSet<2> pairs_;
    pipeline::RenderTarget gradient_;
    pipeline::WarmUp warmUp_;
};

TEST_F(PhysicsPass, FirstTwoFramesAreAtRestButKeepTheBodySignal) {
    // The body jumps between frames: without the warm-up it would read as motion at once.
    const float centres[] = {0.3f, 0.33f, 0.36f};
    for (int f = 0; f < 3; ++f) {
        const std::vector<Vec4> mask = band(centres[f]);
        const std::vector<Vec4> phys = frame(mask);
        if (f < 2) {
            EXPECT_EQ(maxAbs(phys, 0, 3), 0.0f) << "frame " << f;
            EXPECT_EQ(maxAbs(spring(), 0, 1), 0.0f) << "frame " << f;
        } else {
            EXPECT_GT(at(phys, centres[2] - kSigma)[0], 0.05f) << "the third frame measures the move";
        }
        const Vec4 s = at(spring(), centres[f] - kSigma);
        const Vec4 m = at(mask, centres[f] - kSigma);
        EXPECT_NEAR(s[2], m[1], 2e-3f) << "mask g, frame " << f;
        EXPECT_NEAR(s[3], m[3], 2e-3f) << "mask a, frame " << f;
    }
}

TEST_F(PhysicsPass, StillBodyStaysAtRest) {
    const std::vector<Vec4> mask = band(0.5f);
    for (int f = 0; f < 20; ++f) frame(mask);
    const std::vector<Vec4> phys = testpipe::readBack(pairs_.newest(FieldGrid::kPhysicsPair));
    EXPECT_LT(maxAbs(phys, 0, 1), 1e-3f) << "velocity";
    EXPECT_LT(maxAbs(phys, 2, 3), 1e-4f) << "displacement";
}

TEST_F(PhysicsPass, VelocityPersistsLongerInsideTheBody) {
    // A uniform field has no structure, so no measured flow: the old velocity decays by the keep factor,
    // e^(-dt x 1.5) inside the body and e^(-dt x 4) outside.
    warmUp(band(0.5f));
    struct Case {
        float mask;
        float keep;
    };
    for (const Case c : {Case{1.0f, std::exp(-kDt * 1.5f)}, Case{0.0f, std::exp(-kDt * 4.0f)}}) {
        testmotion::fill(pairs_.newest(FieldGrid::kPhysicsPair), {0.5f, -0.25f, 0, 0});
        testmotion::fill(pairs_.newest(FieldGrid::kSpringPair), {0, 0, c.mask, 0});
        const Vec4 v = at(frame(testpipe::uniformTexels(kW, kH, {c.mask, c.mask, c.mask, 0})), 0.5f);
        EXPECT_NEAR(v[0], 0.5f * c.keep, 5e-4f) << "mask " << c.mask;
        EXPECT_NEAR(v[1], -0.25f * c.keep, 5e-4f) << "mask " << c.mask;
    }
}

TEST_F(PhysicsPass, SpringIsDrivenByTheClampedAcceleration) {
    // Uniform fields outside the body: the velocity v0 decays to v0 x keep in one frame, an acceleration
    // of (keep - 1) x v0 / dt, clamped to 6 uv/s^2. The spring starts at rest.
    warmUp(band(0.5f));
    const float keep = std::exp(-kDt * 4.0f);
    struct Case {
        float v0, inertia, acc;
    };
    const Case cases[] = {
        {1.0f, 1.0f, (keep - 1.0f) / kDt},
        {3.0f, 1.0f, -6.0f},
        {-3.0f, 1.0f, 6.0f},
        {3.0f, 2.0f, -6.0f},
        {3.0f, 0.0f, -6.0f},
    };
    for (const Case& c : cases) {
        testmotion::fill(pairs_.newest(FieldGrid::kPhysicsPair), {c.v0, 0, 0, 0});
        testmotion::fill(pairs_.newest(FieldGrid::kSpringPair), {0, 0, 0, 0});
        const Vec4 p = at(frame(testpipe::uniformTexels(kW, kH, {0, 0, 0, 0}), c.inertia), 0.5f);
        const Vec4 s = at(spring(), 0.5f);
        const float sv = -c.acc * 3.0f * c.inertia * kDt;  // the body speeds left: the picture lags right
        EXPECT_NEAR(s[0], sv, 1e-3f * std::fabs(sv) + 1e-5f) << "spring velocity, v0 " << c.v0 << ", Inertia " << c.inertia;
        EXPECT_NEAR(p[2], sv * kDt, 1e-3f * std::fabs(sv * kDt) + 1e-6f) << "displacement";
        EXPECT_EQ(p[3], 0.0f);
    }
}

TEST_F(PhysicsPass, FreeSwingHasThePeriodAndDampingOfTheSpring) {
    // Released from 0.05 uv with no body: an under-damped swing of natural frequency 1.6 Hz and damping
    // ratio 0.35, a period of about 0.67 s, each swing 0.096 of the one before.
    const std::vector<Vec4> none = testpipe::uniformTexels(kW, kH, {0, 0, 0, 0});
    warmUp(none);
    testmotion::fill(pairs_.newest(FieldGrid::kPhysicsPair), {0, 0, 0.05f, -0.05f});
    testmotion::fill(pairs_.newest(FieldGrid::kSpringPair), {0, 0, 0, 0});
    std::vector<float> d;
    for (int f = 0; f < 90; ++f) {
        const Vec4 p = at(frame(none), 0.5f);
        ASSERT_NEAR(p[3], -p[2], 1e-6f) << "both axes alike";
        d.push_back(p[2]);
    }
    std::vector<float> downCrossings;  // in frames, interpolated
    for (size_t i = 1; i < d.size(); ++i)
        if (d[i - 1] > 0.0f && d[i] <= 0.0f) downCrossings.push_back(static_cast<float>(i - 1) + d[i - 1] / (d[i - 1] - d[i]));
    ASSERT_GE(downCrossings.size(), 2u);
    EXPECT_NEAR((downCrossings[1] - downCrossings[0]) * kDt, 0.668f, 0.04f);
    const float firstLow = *std::min_element(d.begin(), d.begin() + 30);
    EXPECT_LT(firstLow, -0.01f) << "overshoot past zero";
    EXPECT_GT(firstLow, -0.05f * 0.45f) << "damped: less than half the release";
    EXPECT_LT(std::fabs(d.back()), 0.05f * 0.02f) << "settled after 1.5 s";
}

TEST_F(PhysicsPass, ConstantMotionConvergesTowardsTheFlowAndTheSpringReturnsToRest) {
    const float speed = 0.3f;  // uv per second, to the right
    float centre = 0.2f;
    warmUp(band(centre));
    float minLag = 0.0f;
    std::vector<Vec4> phys;
    for (int f = 0; f < 90; ++f) {
        centre += speed * kDt;
        phys = frame(band(centre));
        minLag = std::min(minLag, at(phys, centre)[2]);
        if (f == 15) {
            for (const float u : {centre - kSigma, centre + kSigma}) {
                // Below the flow by the regularisation's few per cent.
                EXPECT_NEAR(at(phys, u)[0], speed, 0.08f * speed) << "body velocity at " << u;
                EXPECT_NEAR(at(phys, u)[1], 0.0f, 0.01f);
            }
        }
    }
    EXPECT_LT(minLag, -0.005f) << "speeding up to the right drives the picture left";
    // Texels the body reaches speed up and those it leaves slow down; its middle moves steadily.
    EXPECT_LT(std::fabs(at(phys, centre)[2]), 0.002f) << "at constant speed the spring comes to rest";
    EXPECT_NEAR(at(phys, centre)[0], speed, 0.08f * speed);
}

TEST_F(PhysicsPass, SuddenStopOvershootsForwardsClampedPerAxis) {
    struct Case {
        float inertia;
        float peakAtLeast, peakAtMost;
    };
    // Inertia 0: no drive at all. Inertia 2: the swing runs into the 0.08 uv clamp.
    for (const Case c : {Case{1.0f, 0.01f, 0.08f}, Case{2.0f, 0.0799f, 0.0801f}, Case{0.0f, 0.0f, 0.0f}}) {
        SCOPED_TRACE(c.inertia);
        for (size_t pair = 0; pair < 2; ++pair)
            for (int which = 0; which < 2; ++which) pipeline::clearToZero(pairs_.at(pair, which));
        warmUp_.restart();
        const float speed = 1.2f;
        float centre = 0.15f;
        warmUp(band(centre));
        for (int f = 0; f < 30; ++f) {
            centre += speed * kDt;
            frame(band(centre), c.inertia);
        }
        const std::vector<Vec4> mask = band(centre);
        float peak = -1.0f, overall = 0.0f;
        for (int f = 0; f < 30; ++f) {
            const std::vector<Vec4> phys = frame(mask, c.inertia);
            peak = std::max(peak, at(phys, centre)[2]);
            overall = std::max(overall, maxAbs(phys, 2, 3));
        }
        EXPECT_GE(peak, c.peakAtLeast) << "the picture swings on in the direction of the former motion";
        EXPECT_LE(peak, c.peakAtMost);
        EXPECT_LE(overall, c.inertia == 0.0f ? 0.0f : 0.0801f) << "never beyond 0.08 uv per axis";
    }
}

TEST_F(PhysicsPass, AbsurdInertiaFromAHostKeepsTheFieldsFinite) {
    // Half floats hold at most 65504: an unbounded spring velocity is stored as infinity by some GPUs (as
    // 65504 by others) and turns into NaN on the next frame. It stays far inside the half-float range.
    float centre = 0.3f;
    warmUp(band(centre));
    for (int f = 0; f < 20; ++f) {
        if (f < 10) centre += 1.0f * kDt;
        frame(band(centre), 1e30f);
        for (const std::vector<Vec4>& t : {testpipe::readBack(pairs_.newest(FieldGrid::kPhysicsPair)), spring()})
            for (const Vec4& v : t)
                for (float c : v) ASSERT_TRUE(std::isfinite(c)) << "frame " << f;
    }
    EXPECT_LE(maxAbs(testpipe::readBack(pairs_.newest(FieldGrid::kPhysicsPair)), 2, 3), 0.0801f);
    EXPECT_LE(maxAbs(spring(), 0, 1), 64.0f);
}

}  // namespace
