// The frame sequence on an effect driven directly: output at every render scale, failures, field-grid
// and stabilisation life cycles, warm-ups, hooks and clean-up.
#include <gtest/gtest.h>

#include <cmath>

#include "host/GLCensus.h"
#include "pipeline/groundwork/CreationCount.h"
#include "pipeline/groundwork/SharedTargetPool.h"
#include "tests/gl/PipelineSupport.h"

namespace {

using testpipe::ProbeFx;
using testpipe::Vec4;

// One step of an 8-bit channel, used as the tolerance for values read back from RGBA8 targets.
constexpr float kByte = 1.0f / 255.0f;

// A host: its framebuffer larger than the viewport it hands over, cleared to a marker.
struct Host {
    host::HostFramebuffer fb;
    kit::ViewportStruct vp;
    // 51 of 255 (0.2 as a float). Pixels outside the viewport must keep this value, which shows
    // that drawing stayed inside it.
    static constexpr uint8_t kMarker = 51;

    // A failed create is only recorded, so the test goes on. Clearing right away makes every pixel
    // start at the marker.
    Host(uint32_t fbWidth, uint32_t fbHeight, kit::ViewportStruct viewport) : vp(viewport) {
        EXPECT_TRUE(fb.create(fbWidth, fbHeight));
        clear();
    }
    void clear() const { fb.clear(kMarker / 255.0f, kMarker / 255.0f, kMarker / 255.0f, kMarker / 255.0f); }
    // Half-open bounds: with viewport {8, 4, 100, 60}, columns 8 to 107 and rows 4 to 63 are
    // inside.
    bool inside(uint32_t x, uint32_t y) const {
        return x >= vp.x && x < vp.x + vp.width && y >= vp.y && y < vp.y + vp.height;
    }
};

// Grey of level v; alpha is set separately and defaults to opaque.
host::Picture grey(uint32_t w, uint32_t h, uint8_t v, uint8_t a = 255) { return host::Picture::filled(w, h, v, v, v, a); }

class PipelineFrame : public testing::Test {
protected:
    void SetUp() override { REQUIRE_PIPELINE_GL(); }
    // The stabilised input at its centre.
    static Vec4 stabilisedCentre(const ProbeFx& fx) {
        const pipeline::RenderTarget& t = fx.stabilisation().pair().newest();
        return testpipe::texelAt(testpipe::readBack(t), t.width(), t.width() / 2, t.height() / 2);
    }
    static Vec4 fieldCentre(const ProbeFx& fx) {
        const pipeline::RenderTarget& t = fx.fieldGrid().maskField().newest();
        return testpipe::texelAt(testpipe::readBack(t), t.width(), t.width() / 2, t.height() / 2);
    }
};

// The expected pixel holds the effect pass's width and height in red and green. Options 0 and 1
// give the full 100 × 60 with no scaled target; option 2 gives 75 × 45 and option 3 gives 50 × 30.
// The last case returns to option 1 after a scaled one.
TEST_F(PipelineFrame, EveryRenderScaleCoversTheHostViewportAndShowsTheRenderSize) {
    Host h(128, 80, {8, 4, 100, 60});
    host::InputTexture input;
    ASSERT_TRUE(input.create(host::Picture::filled(100, 60, 0, 200, 0, 255)));
    ProbeFx fx;
    ASSERT_TRUE(fx.initGL(h.vp));

    struct Case {
        float option;
        uint32_t w, h;  // the effect pass's resolution
        bool scaled;
    };
    for (const Case c : {Case{0, 100, 60, false}, Case{1, 100, 60, false}, Case{2, 75, 45, true}, Case{3, 50, 30, true},
                         Case{1, 100, 60, false}}) {
        ASSERT_TRUE(fx.set("Render_Scale", c.option));
        h.clear();
        ASSERT_TRUE(testpipe::processFrame(fx, &input, h.fb, h.vp)) << c.option;
        // A scaled target width of 0 means no scaled target was used for this frame.
        EXPECT_EQ(fx.frameState().scaledTarget.width, c.scaled ? int(c.w) : 0) << c.option;
        if (c.scaled) {
            EXPECT_EQ(fx.scaledEffectSlot().target()->height(), int(c.h));
        }

        const std::vector<uint8_t> px = h.fb.readRGBA8();
        int wrong = 0;
        // Every framebuffer pixel is checked. Inside the viewport the bytes must match exactly;
        // outside, red and alpha must still be the marker. All mismatches are counted, but only
        // the first three of each option are reported.
        for (uint32_t y = 0; y < 80; ++y)
            for (uint32_t x = 0; x < 128; ++x) {
                const uint8_t* p = &px[(y * 128 + x) * 4];
                const bool ok = h.inside(x, y) ? (p[0] == c.w && p[1] == c.h && p[2] == 200 && p[3] == 255)
                                               : (p[0] == Host::kMarker && p[3] == Host::kMarker);
                if (!ok && wrong++ < 3)
                    ADD_FAILURE() << "option " << c.option << " at " << x << "," << y << ": " << int(p[0]) << " "
                                  << int(p[1]) << " " << int(p[2]) << " " << int(p[3]);
            }
    }
    fx.deInitGL();
}

// A null input and a never-created InputTexture must both fail, leave the framebuffer unchanged
// and call no hook (calls stays 0). A real input afterwards must render normally.
TEST_F(PipelineFrame, NoInputFailsWithoutDrawingAndTheNextFrameRenders) {
    Host h(64, 48, {0, 0, 64, 48});
    host::InputTexture input;
    ASSERT_TRUE(input.create(host::Picture::filled(64, 48, 0, 200, 0, 255)));
    ProbeFx fx;
    ASSERT_TRUE(fx.initGL(h.vp));

    const std::vector<uint8_t> before = h.fb.readRGBA8();
    EXPECT_FALSE(testpipe::processFrame(fx, nullptr, h.fb, h.vp));
    // A record whose texture is 0 or whose picture is empty is no input either.
    host::InputTexture none;
    EXPECT_FALSE(testpipe::processFrame(fx, &none, h.fb, h.vp));
    EXPECT_EQ(h.fb.readRGBA8(), before);
    EXPECT_EQ(fx.calls, 0);

    ASSERT_TRUE(testpipe::processFrame(fx, &input, h.fb, h.vp));
    // An alpha of 255 in the first pixel shows that the frame drew over the cleared framebuffer.
    EXPECT_EQ(h.fb.readRGBA8()[3], 255);
    // One after-fields call, then before-draw and after-draw around the draw.
    EXPECT_EQ(fx.afterFieldsAt, 1);
    EXPECT_EQ(fx.beforeDrawAt, 2);
    EXPECT_EQ(fx.afterDrawAt, 3);
    fx.deInitGL();
}

// The effect is initialised with a 1920 × 1080 viewport while the host framebuffer is 64 × 48, and
// the checked sizes follow the effect's viewport. The first frame gives 480 × 270.
TEST_F(PipelineFrame, FieldGridIsRecreatedOnlyWhenTheViewportAspectChanges) {
    Host h(64, 48, {0, 0, 64, 48});
    host::InputTexture input;
    ASSERT_TRUE(input.create(grey(64, 48, 128)));
    ProbeFx fx;
    ASSERT_TRUE(fx.initGL({0, 0, 1920, 1080}));

    // glCreations is a running count, so a rise across a frame means that frame made GL objects.
    const uint64_t start = pipeline::glCreations();
    ASSERT_TRUE(testpipe::processFrame(fx, &input, h.fb, h.vp));
    EXPECT_EQ(fx.fieldGrid().width(), 480);
    EXPECT_EQ(fx.fieldGrid().height(), 270);
    EXPECT_GT(pipeline::glCreations(), start);
    ASSERT_TRUE(testpipe::processFrame(fx, &input, h.fb, h.vp));
    // After two frames the count is 0, which is consistent with a countdown from 2 that drops by
    // one per frame.
    EXPECT_EQ(fx.frameState().maskSmooth.count(), 0);

    // Same aspect, other size: nothing is re-created.
    const uint64_t settled = pipeline::glCreations();
    // 960 × 540 has the same 16:9 aspect as 1920 × 1080, so the creation count must stay
    // unchanged.
    fx.setViewport({0, 0, 960, 540});
    ASSERT_TRUE(testpipe::processFrame(fx, &input, h.fb, h.vp));
    EXPECT_EQ(pipeline::glCreations(), settled);

    // Portrait: a new grid, history restarted.
    fx.setViewport({0, 0, 1080, 1920});
    ASSERT_TRUE(testpipe::processFrame(fx, &input, h.fb, h.vp));
    // The value 853 equals 480 × 1920 / 1080 = 853.33, rounded down.
    EXPECT_EQ(fx.fieldGrid().height(), 853);
    EXPECT_EQ(fx.fieldGrid().physics().newest(pipeline::FieldGrid::kSpringPair).height(), 853);
    EXPECT_GT(pipeline::glCreations(), settled);
    EXPECT_EQ(fx.frameState().maskSmooth.count(), 1);  // restarted at 2, one frame run
    EXPECT_EQ(fx.frameState().physics.count(), 1);    // restarted at 2, one frame run
    fx.deInitGL();
}

// Scope 0 skips the stabilisation pass, so the mask field sees the raw input. Levels 0, 13 and 26
// make each step 13/255, about 0.051. The third frame is expected at 13/255 + 0.28 × 13/255, about
// 0.065.
TEST_F(PipelineFrame, MaskFieldIsUnsmoothedForTwoFramesAfterTheGridIsMade) {
    Host h(64, 48, {0, 0, 64, 48});
    ProbeFx fx;
    ASSERT_TRUE(fx.set("Scope", 0.0f));  // whole frame: r = g = b = 1, a carries the luma; no stab pass
    ASSERT_TRUE(fx.initGL(h.vp));
    const uint8_t levels[] = {0, 13, 26};
    float luma[3] = {};
    for (int i = 0; i < 3; ++i) {
        host::InputTexture input;
        ASSERT_TRUE(input.create(grey(64, 48, levels[i])));
        ASSERT_TRUE(testpipe::processFrame(fx, &input, h.fb, h.vp));
        const Vec4 v = fieldCentre(fx);
        EXPECT_NEAR(v[0], 1.0f, 2e-3f);
        EXPECT_NEAR(v[2], 1.0f, 2e-3f);
        luma[i] = v[3];
    }
    EXPECT_FALSE(fx.frameState().stabActive);
    EXPECT_NEAR(luma[0], 0.0f, 2e-3f);
    EXPECT_NEAR(luma[1], 13 / 255.0f, 2e-3f);  // second frame: still unsmoothed
    // Third frame smoothed: a change of 0.05 moves 28 % of the way at 60 frames per second.
    EXPECT_NEAR(luma[2], 13 / 255.0f + 0.28f * (13 / 255.0f), 2e-3f);
    fx.deInitGL();
}

// Each frame is a grey whose colour and alpha both equal the given byte, so 204 is an alpha of
// 0.8. With t = 0.1 / 0.35 ≈ 0.286, smoothstep gives about 0.198 and k is about 0.478. A 0.8 to
// 1.0 step on the third frame therefore lands near 0.896.
TEST_F(PipelineFrame, StabilisationRestartsAndFollowsTheRenderSize) {
    Host h(200, 100, {0, 0, 200, 100});
    ProbeFx fx;  // "Person" scope, edge smoothing 0.8
    ASSERT_TRUE(fx.initGL(h.vp));
    auto run = [&](uint8_t alpha) {
        host::InputTexture input;
        EXPECT_TRUE(input.create(grey(200, 100, alpha, alpha)));
        EXPECT_TRUE(testpipe::processFrame(fx, &input, h.fb, h.vp));
        return stabilisedCentre(fx)[3];
    };
    const float t = (0.2f - 0.1f) / 0.35f;
    const float k = 0.28f + t * t * (3 - 2 * t);  // share of a 0.2 step once smoothing runs

    EXPECT_NEAR(run(255), 1.0f, kByte);
    EXPECT_NEAR(run(204), 0.8f, kByte);  // warm-up: the current alpha
    EXPECT_NEAR(run(255), 0.8f + k * 0.2f, 1.5f * kByte);
    EXPECT_EQ(fx.stabilisation().size(), (pipeline::Size{200, 100}));

    // A frame without the pass, then back: warm-up again.
    ASSERT_TRUE(fx.set("Scope", 0.0f));
    run(255);
    EXPECT_FALSE(fx.frameState().stabActive);
    ASSERT_TRUE(fx.set("Scope", 1.0f));
    EXPECT_NEAR(run(204), 0.8f, kByte);
    EXPECT_NEAR(run(255), 1.0f, kByte);
    EXPECT_NEAR(run(204), 1.0f - k * 0.2f, 1.5f * kByte);

    // "50%": the pair is re-made at the render size and warms up again.
    ASSERT_TRUE(fx.set("Render_Scale", 3.0f));
    EXPECT_NEAR(run(255), 1.0f, kByte);
    EXPECT_EQ(fx.stabilisation().size(), (pipeline::Size{100, 50}));
    EXPECT_NEAR(run(204), 0.8f, kByte);
    EXPECT_NEAR(run(255), 0.8f + k * 0.2f, 1.5f * kByte);
    fx.deInitGL();
}

// The same object goes through two init and clean-up rounds. While initialised, the shared pool
// holds exactly one more entry. After each deInitGL the pool size, the GL census, the grid and the
// scaled slot return to their starting state, and the mask countdown is back at 2.
TEST_F(PipelineFrame, CleanUpLeavesNoGLObjectAndTheNextInitialiseStartsOver) {
    Host h(96, 64, {0, 0, 96, 64});
    host::InputTexture input;
    ASSERT_TRUE(input.create(grey(96, 64, 90)));
    const size_t pool = pipeline::sharedPoolSize();
    const host::GLCensus before = host::GLCensus::take();

    ProbeFx fx;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(fx.initGL(h.vp));
        // The scales run 50%, 0 and 75%, so scaled targets are made and changed within each round.
        for (float option : {3.0f, 0.0f, 2.0f}) {
            ASSERT_TRUE(fx.set("Render_Scale", option));
            ASSERT_TRUE(testpipe::processFrame(fx, &input, h.fb, h.vp));
        }
        EXPECT_EQ(fx.frameState().maskSmooth.count(), 0) << round;
        EXPECT_EQ(pipeline::sharedPoolSize(), pool + 1);
        fx.deInitGL();
        EXPECT_EQ(fx.fieldGrid().height(), 0);
        EXPECT_FALSE(fx.fieldGrid().maskField().complete());
        EXPECT_TRUE(fx.scaledEffectSlot().empty());
        EXPECT_EQ(fx.frameState().maskSmooth.count(), 2);
        EXPECT_EQ(pipeline::sharedPoolSize(), pool);
        const host::GLCensus after = host::GLCensus::take();
        EXPECT_EQ(before, after) << before.difference(after);
    }
}

}  // namespace
