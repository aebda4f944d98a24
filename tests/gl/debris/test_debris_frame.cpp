// Debris inside the frame sequence, with the framework's probe effect: which frames are debris frames, the
// effect pass drawn into the debris effect target, and the pieces' lifecycle: frozen while debris is off,
// kept through a resize, gone after clean-up and re-initialisation.
#include <gtest/gtest.h>

#include <cmath>

#include "pipeline/frame/FrameSequence.h"
#include "tests/gl/DebrisSupport.h"

namespace {

using testdebris::Piece;
using testgl::Vec4;

constexpr uint32_t kW = 160, kH = 90;

// A soft-edged opaque disc on transparency that moves right 3 pixels a frame: a moving keyed body.
host::Picture movingDisc(int frame) {
    host::Picture p = host::Picture::filled(kW, kH, 0, 0, 0, 0);
    const double cx = 40.0 + 3.0 * frame, cy = 45.0, r = 22.0;
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            const double d = std::sqrt((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy));
            const double a = std::clamp((r - d) / 3.0 + 0.5, 0.0, 1.0);
            uint8_t* px = p.at(x, y);
            px[0] = static_cast<uint8_t>(200 * a);
            px[1] = static_cast<uint8_t>(120 * a);
            px[2] = static_cast<uint8_t>(60 * a);
            px[3] = static_cast<uint8_t>(255 * a);
        }
    return p;
}

class DebrisFrame : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PIPELINE_GL();
        ASSERT_TRUE(fb_.create(2 * kW, 2 * kH));
        ASSERT_TRUE(fx_.set("Scope", 1.0f));
        ASSERT_TRUE(fx_.set("Material", 11.0f));  // "Digital"
        ASSERT_TRUE(fx_.set("Debris", 1.0f));
        ASSERT_TRUE(fx_.initGL(vp_));
    }
    void TearDown() override {
        fx_.deInitGL();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i, ++frame_) {
            host::InputTexture input;
            ASSERT_TRUE(input.create(movingDisc(frame_)));
            fx_.setHostTime(1.0 + frame_ / 30.0);
            ASSERT_TRUE(testpipe::processFrame(fx_, &input, fb_, vp_));
        }
    }
    const debris::Debris& debris() const { return fx_.frameSequence().debris(); }
    std::vector<Piece> pieces() const { return testdebris::readCurrent(debris().state()); }
    static int living(const std::vector<Piece>& p) {
        int n = 0;
        for (const Piece& q : p) n += q.life() > 0.0f ? 1 : 0;
        return n;
    }

    testpipe::ProbeFx fx_;
    host::HostFramebuffer fb_;
    kit::ViewportStruct vp_{0, 0, kW, kH};
    int frame_ = 0;
};

TEST_F(DebrisFrame, PiecesFreezeWhileDebrisIsOffAndContinueAfter) {
    frames(12);
    ASSERT_GT(living(pieces()), 0) << "a moving body throws pieces";
    const std::vector<Piece> before = pieces();
    const uint32_t counter = debris().frameCounter();
    const float time = debris().time();
    // Off three ways: None, Debris at 0.001, and back.
    for (const auto& [name, value] : {std::pair<const char*, float>{"Material", 0.0f}, {"Debris", 0.001f}}) {
        const float was = name[0] == 'M' ? 11.0f : 1.0f;
        ASSERT_TRUE(fx_.set(name, value));
        frames(3);
        EXPECT_EQ(pieces(), before) << name;
        EXPECT_EQ(debris().frameCounter(), counter) << name;
        EXPECT_EQ(debris().time(), time) << name;
        ASSERT_TRUE(fx_.set(name, was));
    }
    frames(1);
    EXPECT_EQ(debris().frameCounter(), counter + 1);
    EXPECT_NEAR(debris().time(), time + 1.0f / 30.0f, 1e-4f);
    // The pieces that were alive moved on from where they were.
    const std::vector<Piece> after = pieces();
    int continued = 0;
    for (size_t i = 0; i < after.size(); ++i)
        if (before[i].life() > 0.05f && after[i].life() > 0.0f && after[i].life() < before[i].life()) ++continued;
    EXPECT_GT(continued, 0);
}

TEST_F(DebrisFrame, EffectPassDrawsIntoTheDebrisTargetAtTheRenderSize) {
    ASSERT_TRUE(fx_.set("Render_Scale", 3.0f));  // 50 %
    frames(2);
    EXPECT_EQ(debris().width(), static_cast<int>(kW / 2));
    EXPECT_EQ(debris().height(), static_cast<int>(kH / 2));
    EXPECT_TRUE(fx_.scaledEffectSlot().empty()) << "no output copy in a debris frame";
    // The probe writes the resolution it sees: the render size.
    const std::vector<Vec4> effect = testpipe::readBack(debris().effectTarget());
    EXPECT_NEAR(effect[0][0], 80.0f / 255.0f, 0.003f);
    EXPECT_NEAR(effect[0][1], 45.0f / 255.0f, 0.003f);
    // The composite fills the whole host viewport.
    const std::vector<uint8_t> out = fb_.readRGBA8();
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) ASSERT_EQ(out[(y * fb_.width() + x) * 4 + 3], 255) << x << ", " << y;
}

TEST_F(DebrisFrame, ResizeKeepsThePiecesAndCleanUpStartsOver) {
    frames(12);
    const std::vector<Piece> before = pieces();
    ASSERT_GT(living(before), 0);
    // A bigger viewport: a new render size, a new debris effect target, the same pieces.
    vp_ = {0, 0, 2 * kW, 2 * kH};
    fx_.setViewport(vp_);  // what the host's resize call does
    const uint32_t counter = debris().frameCounter();
    frames(1);
    EXPECT_EQ(debris().width(), static_cast<int>(2 * kW));
    EXPECT_EQ(debris().frameCounter(), counter + 1);
    int kept = 0;
    const std::vector<Piece> after = pieces();
    for (size_t i = 0; i < after.size(); ++i)
        if (before[i].life() > 0.05f && after[i].life() > 0.0f && after[i].life() < before[i].life()) ++kept;
    EXPECT_GT(kept, 0);

    // Clean-up releases everything; a new initialisation starts with every piece dead.
    fx_.deInitGL();
    EXPECT_TRUE(debris().effectSlot().empty());
    EXPECT_FALSE(debris().state().complete());
    EXPECT_EQ(debris().frameCounter(), 0u);
    ASSERT_TRUE(fx_.initGL(vp_));
    frames(1);
    EXPECT_EQ(debris().frameCounter(), 1u);
    for (const Piece& p : pieces())
        EXPECT_TRUE(p.life() == 0.0f || p.s[2][2] == 1.0f) << "only pieces born in this frame";
}

}  // namespace
