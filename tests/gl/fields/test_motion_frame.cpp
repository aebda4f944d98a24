// The motion, reveal, physics and inertia passes in the frame sequence of an effect driven directly: when
// each runs, the reveal's restarts and its pair's life cycle, the inertia filter for large outputs.
#include <gtest/gtest.h>

#include "tests/gl/MotionSupport.h"

namespace {

using testpipe::ProbeFx;
using testmotion::Vec4;

// ProbeFx with the reveal field and the effect program in view.
class MotionProbe : public ProbeFx {
public:
    // As the last frame's effect pass left it on the program it ran (the lean one when it had no 3D or
    // reveal to draw).
    float uniform(const char* name) const {
        const GLuint program = drawProgram().id();
        float v = -1.0f;
        glGetUniformfv(program, glGetUniformLocation(program, name), &v);
        return v;
    }
};

// Opaque grey with a 12 x 12 block whose texels alternate dark and light; `phase` swaps them.
host::Picture checkerBlock(uint32_t w, uint32_t h, int phase) {
    host::Picture p = host::Picture::filled(w, h, 90, 90, 90, 255);
    for (uint32_t y = 10; y < 22; ++y)
        for (uint32_t x = 10; x < 22; ++x) {
            const uint8_t v = ((x + y + static_cast<uint32_t>(phase)) & 1) ? 230 : 20;
            uint8_t* px = p.at(x, y);
            px[0] = px[1] = px[2] = v;
        }
    return p;
}

class MotionFrame : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PIPELINE_GL();
        ASSERT_TRUE(fb_.create(48, 32));
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(inputs_[i].create(checkerBlock(48, 32, i)));
        ASSERT_TRUE(fx_.set("Motion_Mode", 1.0f));
        ASSERT_TRUE(fx_.initGL(vp_));
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        fx_.deInitGL();
    }

    // A frame whose block flickers (every frame a change of the whole block); true on success.
    bool frame() {
        fx_.setHostTime(time_ += 1.0 / 60.0);
        return testpipe::processFrame(fx_, &inputs_[frames_++ & 1], fb_, vp_);
    }
    // Raw reveal at the block's centre and the largest trail.
    float rawAtBlock() const {
        const pipeline::RenderTarget& t = fx_.revealField().pair().newest();
        return testpipe::texelAt(testpipe::readBack(t), t.width(), 16, 16)[1];
    }

    const kit::ViewportStruct vp_{0, 0, 48, 32};
    host::HostFramebuffer fb_;
    host::InputTexture inputs_[2];
    MotionProbe fx_;
    double time_ = 1.0;
    int frames_ = 0;
};

TEST_F(MotionFrame, RevealStartsTwoFramesLateAndRestartsWhenSwitchedBackOn) {
    for (int f = 0; f < 4; ++f) {
        ASSERT_TRUE(frame());
        ASSERT_TRUE(fx_.revealField().exists());
        EXPECT_EQ(fx_.revealField().pair().newest().width(), 48) << "at the stabilisation size";
        EXPECT_NEAR(rawAtBlock(), f < 2 ? 0.0f : 1.0f, 1.0f / 255.0f) << "frame " << f;
    }
    // "No Motion": no reveal pass, its field keeps its content; the motion field goes on.
    ASSERT_TRUE(fx_.set("Motion_Mode", 0.0f));
    const std::vector<Vec4> kept = testpipe::readBack(fx_.revealField().pair().newest());
    const int motionSelector = fx_.fieldGrid().motion().selector();
    ASSERT_TRUE(frame());
    EXPECT_EQ(testpipe::readBack(fx_.revealField().pair().newest()), kept);
    EXPECT_NE(fx_.fieldGrid().motion().selector(), motionSelector) << "the motion pass still runs";
    // On again: two frames without raw reveal (the stab pass stopped too, so both restart).
    ASSERT_TRUE(fx_.set("Motion_Mode", 1.0f));
    for (int f = 0; f < 3; ++f) {
        ASSERT_TRUE(frame());
        EXPECT_NEAR(rawAtBlock(), f < 2 ? 0.0f : 1.0f, 1.0f / 255.0f) << "frame " << f << " after switching on";
    }
    // Motion 0 means no reveal either.
    ASSERT_TRUE(fx_.set("Motion", 0.0f));
    const int revealSelector = fx_.revealField().pair().selector();
    ASSERT_TRUE(frame());
    EXPECT_EQ(fx_.revealField().pair().selector(), revealSelector);
}

TEST_F(MotionFrame, RevealRestartsAloneWhileTheStabPassKeepsRunning) {
    ASSERT_TRUE(fx_.set("Scope", 1.0f));  // "Person": edge smoothing keeps the stab pass on throughout
    for (int f = 0; f < 3; ++f) ASSERT_TRUE(frame());
    ASSERT_TRUE(fx_.set("Motion_Mode", 0.0f));
    ASSERT_TRUE(frame());
    EXPECT_EQ(fx_.frameState().stab.count(), 0);
    ASSERT_TRUE(fx_.set("Motion_Mode", 1.0f));
    for (int f = 0; f < 3; ++f) {
        ASSERT_TRUE(frame());
        EXPECT_NEAR(rawAtBlock(), f < 2 ? 0.0f : 1.0f, 1.0f / 255.0f) << "frame " << f << " after switching on";
    }
}

TEST_F(MotionFrame, RevealPairFollowsTheStabilisationSize) {
    for (int f = 0; f < 3; ++f) ASSERT_TRUE(frame());
    // The host now hands its picture over in a larger texture: both pairs are made again at its size.
    host::InputTexture larger;
    ASSERT_TRUE(larger.create(checkerBlock(48, 32, 0), 64, 40));
    fx_.setHostTime(time_ += 1.0 / 60.0);
    ASSERT_TRUE(testpipe::processFrame(fx_, &larger, fb_, vp_));
    EXPECT_EQ(fx_.revealField().pair().newest().width(), 64);
    EXPECT_EQ(fx_.revealField().pair().newest().height(), 40);
    EXPECT_EQ(fx_.frameState().reveal.count(), 1) << "restarted with the new pairs, one frame run";
    // Clean-up releases it; a new start makes it again.
    fx_.deInitGL();
    EXPECT_FALSE(fx_.revealField().exists());
    ASSERT_TRUE(fx_.initGL(vp_));
    ASSERT_TRUE(frame());
    EXPECT_TRUE(fx_.revealField().exists());
}

TEST(InertiaFrame, FilterAndPreFilteredReadOnlyAboveFourMillionRenderPixels) {
    REQUIRE_PIPELINE_GL();
    host::HostFramebuffer fb;  // small: the draw outside it is clipped
    ASSERT_TRUE(fb.create(32, 32));
    host::InputTexture input;
    ASSERT_TRUE(input.create(checkerBlock(32, 32, 0)));
    struct Case {
        uint32_t w, h;
        float renderScale, inertia;
        bool large, filtered;
    };
    const Case cases[] = {
        {2000, 2000, 1.0f, 1.0f, false, false},  // exactly 4,000,000
        {2001, 2000, 1.0f, 1.0f, true, true},
        {3840, 2160, 1.0f, 1.0f, true, true},
        {3840, 2160, 1.0f, 0.0f, true, false},   // Inertia 0: no filter (the wrapper applies nothing anyway)
        {3840, 2160, 2.0f, 1.0f, true, true},    // "75%": 2880 x 1620 render pixels
        {3840, 2160, 3.0f, 1.0f, false, false},  // "50%": 1920 x 1080
        {1920, 1080, 1.0f, 1.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " option " + std::to_string(c.renderScale) +
                     " Inertia " + std::to_string(c.inertia));
        MotionProbe fx;
        ASSERT_TRUE(fx.set("Render_Scale", c.renderScale));
        ASSERT_TRUE(fx.set("Inertia", c.inertia));
        const kit::ViewportStruct vp{0, 0, c.w, c.h};
        ASSERT_TRUE(fx.initGL(vp));
        ASSERT_TRUE(testpipe::processFrame(fx, &input, fb, vp));
        // The filter writes a = 1 over the cleared target.
        const std::vector<Vec4> inertia = testpipe::readBack(fx.fieldGrid().inertia());
        EXPECT_EQ(inertia[inertia.size() / 2][3], c.filtered ? 1.0f : 0.0f);
        EXPECT_EQ(fx.uniform("fxInertiaPre"), c.large ? 1.0f : 0.0f);
        fx.deInitGL();
    }
}

}  // namespace
