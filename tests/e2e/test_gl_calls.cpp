// The GL stream of a steady frame, counted by fxbench's call layer between the built plug-in and GL: the
// host's state is asked for in one burst at the frame's start (at most eleven questions, whatever the passes
// and whatever the host left on, one more for each texture unit the frame selects: the sampler object bound
// there, one for an input texture the host did not hand over in the frame before, five for what a debris
// frame's blit skips), at most sixteen in all but in a debris frame, however the host hands its input; no
// uniform goes to a location the program lacks, no unit or texture is selected twice.
#include <gtest/gtest.h>

#include <algorithm>

#include "kit/GL.h"
#include "tests/e2e/E2E.h"
#include "tools/fxbench/GLCallLayer.h"

namespace {

using GLCalls = e2e::GLTest;

TEST_F(GLCalls, SteadyFrameAsksTheHostStateOnceAndSendsNothingInVain) {
    if (!fxbench::gllayer::available()) GTEST_SKIP() << "no call layer on this platform";
    host::PluginLibrary* lib = e2e::dadiri();
    ASSERT_NE(lib, nullptr);
    struct Case {
        const char* what;
        float studio3D, motionMode, renderScale;  // Render_Scale option: 1 "Full", 3 "50%"
        bool hostStateOn;
        bool twoInputs;  // the host hands over two textures in turn
        float material;  // 0 "None"
        uint64_t mostQuestions;  // but for the units' samplers
        uint64_t mostInAll;      // the units' samplers included; 0: no cap
    };
    const Case cases[] = {
        {"defaults at full scale", 0.0f, 0.0f, 1.0f, false, false, 0.0f, 11, 16},
        {"3D and reveal, at 50%", 0.6f, 1.0f, 3.0f, false, false, 0.0f, 11, 16},
        {"host blending, scissor, depth, culling, a colour mask and lines on", 0.6f, 1.0f, 3.0f, true, false, 0.0f, 11, 16},
        {"two input textures in turn", 0.0f, 0.0f, 1.0f, false, true, 0.0f, 12, 16},
        {"debris", 0.0f, 0.0f, 1.0f, false, false, 1.0f, 16, 0},
    };
    const uint32_t w = 160, h = 90;
    host::InputTexture inputs[2];
    ASSERT_TRUE(inputs[0].create(e2e::testPicture(w, h)));
    ASSERT_TRUE(inputs[1].create(e2e::testPicture(w, h)));
    host::HostFramebuffer fb;
    ASSERT_TRUE(fb.create(w, h));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host::Instance fx = lib->instantiate({0, 0, w, h});
        ASSERT_TRUE(fx.valid());
        ASSERT_EQ(fx.setParam("Studio_3D", c.studio3D), kit::kFFSuccess);
        ASSERT_EQ(fx.setParam("Motion_Mode", c.motionMode), kit::kFFSuccess);
        ASSERT_EQ(fx.setParam("Render_Scale", c.renderScale), kit::kFFSuccess);
        ASSERT_EQ(fx.setParam("Material", c.material), kit::kFFSuccess);
        ASSERT_EQ(fx.setParam("Debris", 0.8f), kit::kFFSuccess);
        fxbench::gllayer::install();  // after the plug-in's GLEW set-up
        fxbench::GLCallCounts counts;
        for (int frame = 0; frame < 4; ++frame) {  // targets made and warm-ups over before the counted one
            fx.setTime(frame / 60.0);
            fb.bind();
            if (c.hostStateOn) {
                glEnable(GL_BLEND);
                glEnable(GL_SCISSOR_TEST);
                glScissor(0, 0, w, h);
                glEnable(GL_DEPTH_TEST);
                glEnable(GL_CULL_FACE);
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
                glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
            }
            const host::InputTexture& input = inputs[c.twoInputs ? frame & 1 : 0];
            if (frame == 3) fxbench::gllayer::startCounting();
            ASSERT_EQ(fx.processFrame(input.record(), fb.fbo()), kit::kFFSuccess);
            if (frame == 3) counts = fxbench::gllayer::stopCounting();
            glDisable(GL_BLEND);
            glDisable(GL_SCISSOR_TEST);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_CULL_FACE);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
        }
        EXPECT_GE(counts.draws, 4u) << "the frame was counted";
        EXPECT_GT(counts.unitsSelected, 0u);
        EXPECT_LE(counts.stateQueries, c.mostQuestions + counts.unitsSelected);
        if (c.mostInAll) {
            EXPECT_LE(counts.stateQueries, c.mostInAll) << counts.unitsSelected << " units";
        }
        EXPECT_EQ(counts.queryBursts, 1u) << "runs of questions";
        EXPECT_EQ(counts.uniformsAtMinusOne, 0u);
        EXPECT_EQ(counts.redundantActiveTexture, 0u);
        EXPECT_EQ(counts.redundantBindTexture, 0u);
    }
    fb.release();
    inputs[0].release();
    inputs[1].release();
}

// An effect with all three hooks pays in calls, and in questions only for the draw buffers the passes
// leave alone (blending and colour mask of buffers 2 up, which a hook's plain calls reach): once per frame,
// with the frame's other questions. After each of its own hooks the frame sets its record again without
// asking.
TEST_F(GLCalls, HooksAskOnlyForTheOtherDrawBuffers) {
    if (!fxbench::gllayer::available()) GTEST_SKIP() << "no call layer on this platform";
    host::PluginLibrary* lib = e2e::hookFx();
    ASSERT_NE(lib, nullptr);
    const uint32_t w = 64, h = 36;
    host::InputTexture input;
    ASSERT_TRUE(input.create(e2e::testPicture(w, h)));
    host::HostFramebuffer fb;
    ASSERT_TRUE(fb.create(w, h));
    host::Instance fx = lib->instantiate({0, 0, w, h});
    ASSERT_TRUE(fx.valid());
    fxbench::gllayer::install();
    fxbench::GLCallCounts counts;
    for (int frame = 0; frame < 4; ++frame) {
        fx.setTime(frame / 60.0);
        fb.bind();
        if (frame == 3) fxbench::gllayer::startCounting();
        ASSERT_EQ(fx.processFrame(input.record(), fb.fbo()), kit::kFFSuccess);
        if (frame == 3) counts = fxbench::gllayer::stopCounting();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    EXPECT_GE(counts.draws, 4u) << "the frame was counted";
    GLint drawBuffers = 8;
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &drawBuffers);
    EXPECT_LE(counts.stateQueries,
              11u + counts.unitsSelected + 2u * static_cast<uint64_t>(std::min(drawBuffers, 16) - 2));
    EXPECT_EQ(counts.queryBursts, 1u) << "runs of questions";
    fb.release();
    input.release();
}

}  // namespace
