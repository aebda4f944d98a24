// The effect memory through a whole frame of the memory test effect: echo captures and their binding,
// the state kept, restarted and iterated, the pre pass's size, uniforms and clamp, and the initialise
// hook's programs.
#include <gtest/gtest.h>

#include <string>

#include "host/GLCensus.h"
#include "tests/gl/MemoryRig.h"

namespace {

using testmem::MemoryRig;
using testmem::Vec4;

constexpr double kFps = 60.0;

void expectCell(const Vec4& got, const Vec4& want, float tolerance, const std::string& what) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], want[c], tolerance) << what << ", channel " << c;
}

TEST(EffectMemoryEcho, DepthTwoAt60FpsCapturesEverySixthFrameNewestFirst) {
    REQUIRE_PIPELINE_GL();
    MemoryRig rig;
    ASSERT_TRUE(rig.start(32, 32));
    ASSERT_TRUE(rig.set("Delay", 0.1f));
    const pipeline::EchoHistory& echo = rig.memory().echo();

    // Frame n has input red n. Which frame each echo sampler shows, newest first, after frame n.
    struct Expect {
        int frame;
        Vec4 shown;
        int writeIndex;
    };
    const Expect expects[] = {
        {0, {0, 0, 0, 0}, 0},     // the first frame fills both slots
        {5, {0, 0, 0, 0}, 0},     // nothing due yet
        {6, {6, 0, 0, 0}, 1},     // slot 0
        {11, {6, 0, 0, 0}, 1},
        {12, {12, 6, 6, 6}, 0},   // slot 1; echoTex2 and echoTex3 repeat the oldest
        {18, {18, 12, 12, 12}, 1},  // slot 0 again
    };
    size_t next = 0;
    for (int n = 0; n <= 18; ++n) {
        ASSERT_TRUE(rig.frame(n / kFps, n)) << n;
        if (next < std::size(expects) && expects[next].frame == n) {
            expectCell(rig.cell(7), expects[next].shown, 0.01f, "echoes after frame " + std::to_string(n));
            EXPECT_EQ(echo.schedule().writeIndex(), expects[next].writeIndex) << n;
            ++next;
        }
    }
    EXPECT_EQ(echo.size(), (pipeline::Size{16, 16})) << "half the viewport";
    EXPECT_EQ(echo.slot(0).format(), GLenum(GL_RGBA8));
    EXPECT_FALSE(echo.slot(2).exists()) << "only history-depth slots";
    // The slots themselves: slot 0 holds frame 18, slot 1 frame 12.
    EXPECT_NEAR(testpipe::readBack(echo.slot(0))[0][0] * 255.0f, 18.0f, 0.01f);
    EXPECT_NEAR(testpipe::readBack(echo.slot(1))[0][0] * 255.0f, 12.0f, 0.01f);

    // Ages three frames on, and echoCount.
    ASSERT_TRUE(rig.frame(21 / kFps, 21));
    expectCell(rig.cell(6), {3 / 60.0f, 9 / 60.0f, 9 / 60.0f, 9 / 60.0f}, 1e-4f, "echoAge");
    EXPECT_EQ(rig.cell(5)[1], 2.0f) << "echoCount";

    // A 2 s pause refills every slot with the current picture.
    ASSERT_TRUE(rig.frame(21 / kFps + 2.0, 99));
    expectCell(rig.cell(7), {99, 99, 99, 99}, 0.01f, "after a pause");
    expectCell(rig.cell(6), {0, 0, 0, 0}, 0.0f, "ages after a pause");

    // A capture interval below 0.02 s is raised to 0.02: one frame later (1/60 s) nothing is due.
    ASSERT_TRUE(rig.set("Delay", 0.0f));
    const double t = 21 / kFps + 2.0;
    ASSERT_TRUE(rig.frame(t + 1 / kFps, 100));
    expectCell(rig.cell(7), {99, 99, 99, 99}, 0.01f, "Delay 0 is 0.02 s");
    ASSERT_TRUE(rig.frame(t + 2 / kFps, 101));
    expectCell(rig.cell(7), {101, 99, 99, 99}, 0.01f, "0.033 s after the last capture");

    // A viewport change re-creates the slots at the new size and refills them.
    rig.resize(48, 24);
    ASSERT_TRUE(rig.frame(t + 3 / kFps, 102));
    EXPECT_EQ(echo.size(), (pipeline::Size{24, 12}));
    expectCell(rig.cell(7), {102, 102, 102, 102}, 0.01f, "after a viewport change");
}

TEST(EffectMemoryState, KeptAcrossFramesRestartedAfterAPauseAndAViewportChange) {
    REQUIRE_PIPELINE_GL();
    MemoryRig rig;
    ASSERT_TRUE(rig.start(32, 32));
    ASSERT_TRUE(rig.set("Probe", 42.0f));
    const pipeline::StatePass& state = rig.memory().state();

    // Left state cell: (frames, passes, stateDt, pre r seen by the state pass).
    for (int n = 0; n < 4; ++n) ASSERT_TRUE(rig.frame(1.0 + n / kFps, n));
    // Three passes per frame: stateIter 0, 1, 2 in that order, and the effect pass reads the third.
    expectCell(rig.cell(2), {4, 123, 1 / 60.0f, 32}, 1e-3f, "four frames");
    // Right state cell: resolution = host viewport, state width, the kit's uniforms on the state program.
    expectCell(rig.cell(3), {32, 32, 32, 42}, 1e-3f, "state pass uniforms");
    EXPECT_EQ(state.size(), (pipeline::Size{32, 32}));
    EXPECT_EQ(state.pair().newest().format(), GLenum(GL_RGBA16F));
    EXPECT_NEAR(rig.cell(5)[0], 1 / 60.0f, 1e-6f) << "stateDt in the effect pass";
    EXPECT_EQ(rig.cell(4)[2], 32.0f) << "stateTexel";

    // Half a second later: memory kept, stateDt clamped to 1/15.
    const double t = 1.0 + 3 / kFps + 0.5;
    ASSERT_TRUE(rig.frame(t, 4));
    expectCell(rig.cell(2), {5, 123, 1 / 15.0f, 32}, 1e-3f, "0.5 s gap");

    // A 2 s pause forgets the memory: the frame counts from 1 again with stateDt 1/60.
    ASSERT_TRUE(rig.frame(t + 2.0, 5));
    expectCell(rig.cell(2), {1, 123, 1 / 60.0f, 32}, 1e-3f, "after a pause");
    ASSERT_TRUE(rig.frame(t + 2.0 + 0.02, 6));
    expectCell(rig.cell(2), {2, 123, 0.02f, 32}, 1e-3f, "after a pause, one frame on");
    // Time going backwards forgets it too.
    ASSERT_TRUE(rig.frame(t, 7));
    expectCell(rig.cell(2), {1, 123, 1 / 60.0f, 32}, 1e-3f, "time backwards");

    // A viewport change re-creates the pair at the new size, cleared.
    ASSERT_TRUE(rig.frame(t + 0.01, 8));
    rig.resize(48, 24);
    ASSERT_TRUE(rig.frame(t + 0.02, 9));
    EXPECT_EQ(state.size(), (pipeline::Size{48, 24}));
    expectCell(rig.cell(2), {1, 123, 1 / 60.0f, 48}, 1e-3f, "after a viewport change");
    expectCell(rig.cell(3), {48, 24, 48, 42}, 1e-3f, "state pass uniforms after a viewport change");
}

TEST(EffectMemoryPre, RenderSizeResolutionTexelKitUniformsAndClamp) {
    REQUIRE_PIPELINE_GL();
    MemoryRig rig;
    ASSERT_TRUE(rig.start(64, 32));
    ASSERT_TRUE(rig.set("Probe", 13.0f));
    const pipeline::PrePass& pre = rig.memory().pre();
    ASSERT_TRUE(rig.frame(0.5, 1));
    // Up to 720 lines the pre pass runs at the full render size.
    EXPECT_EQ(pre.size(), (pipeline::Size{64, 32}));
    EXPECT_EQ(pre.target().format(), GLenum(GL_RGBA16F));
    expectCell(rig.cell(0), {64, 32, 64, 32}, 1e-3f, "pre left: resolution, pre size");
    const Vec4 right = rig.cell(1);
    EXPECT_EQ(right[0], 13.0f) << "the kit's parameter uniforms on the pre program";
    EXPECT_NEAR(right[2], -65000.0f, 32.0f) << "clamped below";
    EXPECT_NEAR(right[3], 65000.0f, 32.0f) << "clamped above";
    expectCell(rig.cell(4), {64, 32, 64, 32}, 1e-3f, "preTexel and stateTexel in the effect pass");

    // At 50 % the pre pass takes the render size (32 x 16), its resolution too; read from the target.
    ASSERT_TRUE(rig.set("Render_Scale", 3.0f));
    ASSERT_TRUE(rig.frame(0.52, 2));
    EXPECT_EQ(pre.size(), (pipeline::Size{32, 16}));
    const std::vector<Vec4> texels = testpipe::readBack(pre.target());
    expectCell(testpipe::texelAt(texels, 32, 4, 8), {32, 16, 32, 16}, 1e-3f, "pre left at 50 %");
    // The state pass's resolution stays the host viewport.
    EXPECT_EQ(testpipe::readBack(rig.memory().state().pair().newest())[0 * 64 + 60][0], 64.0f);
}

// The frame steps the bar clock once, before its first pass: on the frame the host's bar phase wraps, the
// pre pass reads the bar already counted, as the effect pass does.
TEST(EffectMemoryPre, ReadsTheFramesBeatClockOnTheFrameABarWraps) {
    REQUIRE_PIPELINE_GL();
    MemoryRig rig;
    ASSERT_TRUE(rig.start(64, 32));
    const float phases[] = {0.5f, 0.95f, 0.02f, 0.3f};
    const float beatClocks[] = {0.5f, 0.95f, 1.02f, 1.3f};
    for (int n = 0; n < 4; ++n) {
        rig.fx.setBeatInfo(120.0f, phases[n]);
        ASSERT_TRUE(rig.frame(0.5 + n / 60.0, n + 1));
        EXPECT_NEAR(rig.cell(1)[1], beatClocks[n], 1e-3f) << "bar phase " << phases[n];
    }
}

TEST(EffectMemoryPre, AFixedSizeIsFloat32WhateverTheOutput) {
    REQUIRE_PIPELINE_GL();
    MemoryRig rig(256, 256);
    ASSERT_TRUE(rig.start(40, 24));
    ASSERT_TRUE(rig.frame(0.1, 1));
    EXPECT_EQ(rig.memory().pre().size(), (pipeline::Size{256, 256}));
    EXPECT_EQ(rig.memory().pre().target().format(), GLenum(GL_RGBA32F));
    expectCell(rig.cell(0), {40, 24, 256, 256}, 1e-3f, "pre left");
    const Vec4 right = rig.cell(1);
    EXPECT_EQ(right[2], -65000.0f) << "exact in 32-bit float";
    EXPECT_EQ(right[3], 65000.0f);
}

TEST(EffectMemoryPre, ATargetThatCannotBeMadeSkipsThePassAndReadsZero) {
    REQUIRE_PIPELINE_GL();
    MemoryRig rig(1 << 20, 8);  // beyond any GL texture size
    ASSERT_TRUE(rig.start(32, 32));
    for (int n = 0; n < 2; ++n) {
        ASSERT_TRUE(rig.frame(1.0 + n / kFps, n)) << "the frame still succeeds";
        EXPECT_FALSE(rig.memory().pre().exists());
        expectCell(rig.cell(0), {0, 0, 0, 1}, 0.0f, "preTex reads texture 0: opaque black");
        EXPECT_EQ(rig.cell(2)[3], 0.0f) << "so does the state pass";
        EXPECT_EQ(rig.cell(2)[0], static_cast<float>(n + 1)) << "the state pass runs on";
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// An effect that switches a service on but lacks its function: the initialise hook fails with the log
// and the clean-up leaves nothing.
class MissingVariantFx : public framework::ZIRora {
public:
    MissingVariantFx(bool pre, bool state) {
        if (pre) EnablePre();
        if (state) EnableState();
        setupEffect("void main() { fragColor = vec4(1.0); }\n", false, 0, 2);
    }
};

TEST(EffectMemoryPrograms, AMissingVariantFailsInitialisationWithTheLog) {
    REQUIRE_PIPELINE_GL();
    const host::GLCensus before = host::GLCensus::take();
    for (const bool pre : {true, false}) {
        MissingVariantFx fx(pre, !pre);
        testing::internal::CaptureStdout();
        const bool ok = fx.initGL({0, 0, 32, 32});
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_FALSE(ok) << (pre ? "fxPre" : "fxState");
        EXPECT_NE(out.find("Fragment Shader error: "), std::string::npos) << out;
        EXPECT_NE(out.find(pre ? "fxPre" : "fxState"), std::string::npos) << "the log names it:\n" << out;
        fx.deInitGL();
        EXPECT_EQ(host::GLCensus::take(), before);
    }
}

TEST(EffectMemoryPrograms, CleanUpReleasesEverythingAndResetsTheMemory) {
    REQUIRE_PIPELINE_GL();
    const host::GLCensus before = host::GLCensus::take();
    {
        MemoryRig rig;
        ASSERT_TRUE(rig.start(32, 32));
        ASSERT_TRUE(rig.frame(3.0, 1));
        ASSERT_TRUE(rig.frame(3.2, 2));
        rig.fx.deInitGL();
        const pipeline::EffectMemory& m = rig.memory();
        EXPECT_FALSE(m.echo().exists());
        EXPECT_EQ(m.echo().schedule().writeIndex(), 0);
        EXPECT_LT(m.echo().schedule().lastCapture(), 0.0);
        EXPECT_FALSE(m.pre().exists());
        EXPECT_FALSE(m.state().exists());
        EXPECT_LT(m.state().clock().last(), 0.0);
        rig.fb.release();
    }
    const host::GLCensus after = host::GLCensus::take();
    EXPECT_EQ(before, after) << before.difference(after);
}

}  // namespace
