// The inertial spring on a solid body (a flat keyed mask with soft edges, as the mask field gives a keyed
// ellipse): at rest it stays at rest, at a steady speed it returns to rest while the body keeps moving, and
// when the body stops it swings on in the direction of the former motion and settles.
#include <gtest/gtest.h>

#include <cmath>

#include "pipeline/BodyPhysics.h"
#include "pipeline/FieldGrid.h"
#include "tests/gl/MotionSupport.h"

namespace {

using pipeline::FieldGrid;
using testgl::FloatTexture;
using testmotion::Vec4;

constexpr int kW = 480, kH = 16;
constexpr float kDt = 1.0f / 60.0f;
constexpr float kHalfWidth = 0.1f;  // uv
constexpr float kEdge = 0.012f;     // uv: the small blur's soft edge
constexpr float kSpeed = 0.375f;    // picture widths per second

// A solid body between centre -/+ kHalfWidth: g rises over the soft edge to a flat 1, luma a follows at 0.5.
std::vector<Vec4> solidBody(float centre) {
    std::vector<Vec4> px;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float d = std::fabs((static_cast<float>(x) + 0.5f) / kW - centre);
            const float g = testmotion::smoothstep(kHalfWidth + kEdge, kHalfWidth - kEdge, d);
            px.push_back({g, g, g, 0.5f * g});
        }
    return px;
}

class PhysicsInertia : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PIPELINE_GL();
        ASSERT_TRUE(pass_.compile());
        for (size_t pair = 0; pair < 2; ++pair)
            for (int which = 0; which < 2; ++which) {
                ASSERT_TRUE(pairs_.at(pair, which).create(kW, kH, GL_RGBA16F));
                pipeline::clearToZero(pairs_.at(pair, which));
            }
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        pass_.release();
        pairs_.release();
    }

    // One frame of the body at `centre`; the largest |displacement x| within `reach` uv of the body's
    // edges and inside it, and the displacement at its centre.
    struct Reading {
        float largest = 0.0f;
        float atCentre = 0.0f;
    };
    Reading frame(float centre, float reach = 0.03f) {
        FloatTexture field(kW, kH, solidBody(centre), true);
        pass_.run(testpipe::quad(), pairs_, field.id(), kDt, 1.0f, warmUp_);
        const std::vector<Vec4> phys = testpipe::readBack(pairs_.newest(FieldGrid::kPhysicsPair));
        Reading r;
        for (int x = 0; x < kW; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / kW;
            if (std::fabs(u - centre) > kHalfWidth + reach) continue;
            r.largest = std::max(r.largest, std::fabs(testpipe::texelAt(phys, kW, x, kH / 2)[2]));
        }
        r.atCentre = testpipe::texelAt(phys, kW, static_cast<int>(centre * kW), kH / 2)[2];
        return r;
    }

    pipeline::BodyPhysics pass_;
    pipeline::PingPongSet<2> pairs_;
    pipeline::WarmUp warmUp_;
};

TEST_F(PhysicsInertia, StillBodyStaysAtRest) {
    float largest = 0.0f;
    for (int f = 0; f < 60; ++f) largest = std::max(largest, frame(0.5f).largest);
    EXPECT_LT(largest, 1e-4f);
}

TEST_F(PhysicsInertia, SteadyMotionReturnsToRestWhileTheBodyMoves) {
    float centre = 0.2f;
    for (int f = 0; f < 3; ++f) frame(centre);
    float early = 0.0f, late = 0.0f;
    for (int f = 0; f < 90; ++f) {
        centre += kSpeed * kDt;
        const Reading r = frame(centre);
        if (f < 30) early = std::max(early, r.largest);
        if (f >= 60) late = std::max(late, r.largest);
    }
    EXPECT_GT(early, 0.005f) << "speeding up drives the spring";
    // From 1 s on, after more than a period of the spring: below where the wrapper starts to displace.
    EXPECT_LT(late, 0.0015f) << "steady motion keeps the spring displaced";
}

TEST_F(PhysicsInertia, StopOvershootsForwardsAndSettles) {
    float centre = 0.2f;
    for (int f = 0; f < 3; ++f) frame(centre);
    for (int f = 0; f < 90; ++f) frame(centre += kSpeed * kDt);
    float peak = 0.0f, last = 0.0f;
    for (int f = 0; f < 90; ++f) {
        const Reading r = frame(centre);
        if (f < 30) peak = std::max(peak, r.atCentre);
        if (f >= 60) last = std::max(last, r.largest);
    }
    EXPECT_GT(peak, 0.005f) << "the picture swings on in the direction of the former motion";
    EXPECT_LT(last, 0.0015f) << "and settles within a second and a half";
}

}  // namespace
