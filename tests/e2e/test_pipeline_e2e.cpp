// The frame pipeline through the built plug-ins, driven as a VJ host drives them: output over the host's
// viewport at every render scale, frames without input, viewport changes, the host's GL state, leaks.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdlib>
#include <vector>

#include "host/GLCensus.h"
#include "host/GLContext.h"
#include "host/GLState.h"
#include "host/PluginHost.h"
#include "host/Texture.h"

namespace {

// Fill value written to every channel of the host framebuffer before each frame. A pixel still at
// 51 afterwards was not drawn by the plug-in.
constexpr uint8_t kMarker = 51;

// All tests share one GL context and the two loaded libraries. They are made once in
// SetUpTestSuite and deleted in TearDownTestSuite, so a test must leave the shared context as it
// found it.
class PipelineEndToEnd : public testing::Test {
protected:
    static void SetUpTestSuite() {
        context_ = new host::GLContext();
        // GL 4.1 is requested. If that fails, context_ stays null and every test fails in SetUp
        // with a message instead of touching a missing context.
        if (!context_->create(4, 1)) {
            delete context_;
            context_ = nullptr;
            return;
        }
        dadiri_ = new host::PluginLibrary();
        testFx_ = new host::PluginLibrary();
        // A failed load is only recorded. The objects are kept, and SetUp then fails each test on
        // loaded().
        if (!dadiri_->load(ZI_PLUGIN_PATH) || !testFx_->load(ZI_TESTFX_PATH)) {
            ADD_FAILURE() << dadiri_->error() << " " << testFx_->error();
        }
    }
    static void TearDownTestSuite() {
        delete dadiri_;
        delete testFx_;
        delete context_;
        dadiri_ = testFx_ = nullptr;
        context_ = nullptr;
    }
    void SetUp() override {
        if (!context_) GTEST_FAIL() << "no GL context (is DISPLAY set?)";
        // Made current before every test so that all GL calls in the test body reach the shared
        // context.
        context_->makeCurrent();
        ASSERT_TRUE(dadiri_->loaded() && testFx_->loaded());
    }

    // Clears the host framebuffer to the marker, binds it with the viewport and runs one frame.
    static uint32_t frame(const host::Instance& fx, const host::HostFramebuffer& fb, const kit::ViewportStruct& vp,
                          const host::InputTexture* input) {
        // The clear comes before the viewport is bound, so pixels outside the viewport keep the
        // marker unless the plug-in draws there.
        fb.clear(kMarker / 255.0f, kMarker / 255.0f, kMarker / 255.0f, kMarker / 255.0f);
        fb.bind(int32_t(vp.x), int32_t(vp.y), int32_t(vp.width), int32_t(vp.height));
        // With no input, an empty texture list is passed, so the plug-in sees a frame with zero
        // inputs.
        const uint32_t r = input ? fx.processFrame(input->record(), fb.fbo())
                                 : fx.processFrame(std::vector<kit::TextureStruct>{}, fb.fbo());
        // Binding framebuffer 0 afterwards means no test framebuffer stays bound between frames
        // and reads.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return r;
    }

    // Opaque inside the viewport, the marker outside; `left` (when given) is the colour of the viewport's
    // left quarter. Returns the number of wrong pixels, reporting the first few.
    static int checkOutput(const host::HostFramebuffer& fb, const kit::ViewportStruct& vp, const uint8_t* left,
                           const char* what) {
        const std::vector<uint8_t> px = fb.readRGBA8();
        int wrong = 0;
        for (uint32_t y = 0; y < fb.height(); ++y)
            for (uint32_t x = 0; x < fb.width(); ++x) {
                const uint8_t* p = &px[(size_t(y) * fb.width() + x) * 4];
                const bool in = x >= vp.x && x < vp.x + vp.width && y >= vp.y && y < vp.y + vp.height;
                // Inside the viewport, only full alpha is required. Outside, red and alpha must
                // still equal the marker.
                bool ok = in ? p[3] == 255 : (p[0] == kMarker && p[3] == kMarker);
                // For the 120-wide viewport at x 6, the left quarter is x 6 to 35. The test effect
                // shows its input there, so each colour channel may be off by at most 1.
                if (ok && in && left && x < vp.x + vp.width / 4)
                    for (int c = 0; c < 3; ++c) ok = ok && std::abs(int(p[c]) - int(left[c])) <= 1;
                // wrong counts every bad pixel, but only the first three are reported, keeping the
                // log short.
                if (!ok && wrong++ < 3)
                    ADD_FAILURE() << what << " at " << x << "," << y << ": " << int(p[0]) << " " << int(p[1]) << " "
                                  << int(p[2]) << " " << int(p[3]);
            }
        return wrong;
    }

    static host::GLContext* context_;
    static host::PluginLibrary* dadiri_;
    static host::PluginLibrary* testFx_;
};

host::GLContext* PipelineEndToEnd::context_ = nullptr;
host::PluginLibrary* PipelineEndToEnd::dadiri_ = nullptr;
host::PluginLibrary* PipelineEndToEnd::testFx_ = nullptr;

TEST_F(PipelineEndToEnd, EveryRenderScaleCoversTheHostViewport) {
    // The viewport sits at (6,3) in a 136 x 80 framebuffer, leaving 6, 10, 3 and 5 pixels of
    // marker on the left, right, bottom and top to check for drawing outside it.
    const kit::ViewportStruct vp{6, 3, 120, 72};
    host::HostFramebuffer fb;
    ASSERT_TRUE(fb.create(136, 80));
    const uint8_t colour[4] = {30, 160, 90, 255};
    host::InputTexture input;
    ASSERT_TRUE(input.create(host::Picture::filled(120, 72, colour[0], colour[1], colour[2], colour[3])));

    for (host::PluginLibrary* lib : {testFx_, dadiri_}) {
        host::Instance fx = lib->instantiate(vp);
        ASSERT_TRUE(fx.valid()) << lib->path();
        // Options 0 to 3 are Render_Scale's "Auto", "Full", "75%" and "50%". Two frames run per
        // option, so the checked frame is not the first one after the change.
        for (float option : {0.0f, 1.0f, 2.0f, 3.0f}) {
            ASSERT_EQ(fx.setParam("Render_Scale", option), kit::kFFSuccess);
            for (int i = 0; i < 2; ++i) ASSERT_EQ(frame(fx, fb, vp, &input), kit::kFFSuccess) << option;
            // The test effect shows the input in its left half; Dadiri, on the whole frame, is opaque.
            EXPECT_EQ(checkOutput(fb, vp, lib == testFx_ ? colour : nullptr, lib->path().c_str()), 0) << option;
        }
    }
}

TEST_F(PipelineEndToEnd, NoInputTextureFailsWithoutDrawingAndTheNextFrameRenders) {
    const kit::ViewportStruct vp{0, 0, 64, 40};
    host::HostFramebuffer fb;
    ASSERT_TRUE(fb.create(64, 40));
    host::InputTexture input;
    ASSERT_TRUE(input.create(host::Picture::filled(64, 40, 200, 10, 10, 255)));
    host::Instance fx = testFx_->instantiate(vp);
    ASSERT_TRUE(fx.valid());

    // With no input the call must fail, and every byte, inside the viewport as well, must still
    // hold the marker.
    EXPECT_EQ(frame(fx, fb, vp, nullptr), kit::kFFFail);
    for (uint8_t v : fb.readRGBA8()) ASSERT_EQ(v, kMarker);
    const uint8_t red[3] = {200, 10, 10};
    // The next frame with input must render normally, so a failed frame leaves nothing behind that
    // spoils the following one.
    EXPECT_EQ(frame(fx, fb, vp, &input), kit::kFFSuccess);
    EXPECT_EQ(checkOutput(fb, vp, red, "after a frame without input"), 0);
}

TEST_F(PipelineEndToEnd, ViewportChangesKeepRenderingWithoutLeaking) {
    host::HostFramebuffer fb;
    ASSERT_TRUE(fb.create(160, 160));
    host::InputTexture input;
    ASSERT_TRUE(input.create(host::Picture::filled(160, 160, 20, 200, 120, 255)));
    // The tall viewport is offset to x 10, and wideSmall is half of wide in each direction.
    const kit::ViewportStruct wide{0, 0, 160, 90}, tall{10, 0, 90, 160}, wideSmall{0, 0, 80, 45};
    host::Instance fx = dadiri_->instantiate(wide);
    ASSERT_TRUE(fx.valid());
    ASSERT_EQ(fx.setParam("Render_Scale", 3.0f), kit::kFFSuccess);
    ASSERT_EQ(frame(fx, fb, wide, &input), kit::kFFSuccess);
    // The census is taken after the first frame, once the instance has made its targets at 50 %
    // scale. It is the baseline every resize must return to.
    const host::GLCensus settled = host::GLCensus::take();

    for (const kit::ViewportStruct& vp : {tall, wideSmall, wide}) {
        ASSERT_EQ(fx.resize(vp), kit::kFFSuccess);
        for (int i = 0; i < 2; ++i) ASSERT_EQ(frame(fx, fb, vp, &input), kit::kFFSuccess);
        EXPECT_EQ(checkOutput(fb, vp, nullptr, "after resize"), 0) << vp.width << " x " << vp.height;
        // Targets were replaced, not added.
        const host::GLCensus now = host::GLCensus::take();
        // Equal counts after each of the three resizes, the last going back to the starting
        // viewport.
        EXPECT_EQ(settled, now) << settled.difference(now);
    }
}

TEST_F(PipelineEndToEnd, HostGLStateIsUnchanged) {
    const kit::ViewportStruct vp{4, 2, 96, 54};
    host::HostFramebuffer fb, other;
    ASSERT_TRUE(fb.create(104, 60));
    ASSERT_TRUE(other.create(8, 8));
    host::InputTexture input;
    ASSERT_TRUE(input.create(host::Picture::filled(96, 54, 120, 60, 30, 180), 128, 64));

    // A host that leaves a lot in force around the call (within what the interface lets it expect back;
    // its textures sit on units the plug-in does not use).
    GLuint hostTextures[2] = {0, 0}, unpack = 0;
    // The host leaves textures on units 13 and 7, a pixel unpack buffer, blending with a blend
    // colour, a scissor, a clear colour and non-default pack and unpack alignment. Any of these
    // changed by processFrame shows up in the GLState comparison.
    glGenTextures(2, hostTextures);
    glGenBuffers(1, &unpack);
    glActiveTexture(GL_TEXTURE13);
    glBindTexture(GL_TEXTURE_2D, hostTextures[0]);
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(GL_TEXTURE_2D, hostTextures[1]);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, unpack);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    glBlendColor(0.1f, 0.2f, 0.3f, 0.4f);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 104, 60);
    glClearColor(0.7f, 0.6f, 0.5f, 0.4f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 2);

    for (host::PluginLibrary* lib : {testFx_, dadiri_}) {
        host::Instance fx = lib->instantiate(vp);
        ASSERT_TRUE(fx.valid());
        struct Case {
            float renderScale, scope;
        };
        // The cases cover all four render scales, half with Scope 1 ("Person") and half with 0
        // ("Full Frame").
        for (const Case c : {Case{1, 1}, Case{3, 1}, Case{2, 0}, Case{0, 0}}) {
            ASSERT_EQ(fx.setParam("Render_Scale", c.renderScale), kit::kFFSuccess);
            ASSERT_EQ(fx.setParam("Scope", c.scope), kit::kFFSuccess);
            fb.bind(int32_t(vp.x), int32_t(vp.y), int32_t(vp.width), int32_t(vp.height));
            // The read binding is set to a different framebuffer from the draw binding, so the
            // captured state holds two separate bindings the plug-in must leave as they were.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, other.fbo());
            const host::GLState before = host::GLState::capture();
            EXPECT_EQ(fx.processFrame(input.record(), fb.fbo()), kit::kFFSuccess);
            const host::GLState after = host::GLState::capture();
            EXPECT_EQ(before, after) << lib->path() << " scale " << c.renderScale << " scope " << c.scope << "\n"
                                     << before.difference(after);
        }
    }

    // The defaults are restored and the host objects deleted, because later tests run on the same
    // shared context.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glActiveTexture(GL_TEXTURE13);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glDeleteBuffers(1, &unpack);
    glDeleteTextures(2, hostTextures);
}

TEST_F(PipelineEndToEnd, DeinstantiateLeavesNoGLObject) {
    const kit::ViewportStruct vp{0, 0, 200, 120};
    host::HostFramebuffer fb;
    ASSERT_TRUE(fb.create(200, 120));
    host::InputTexture input;
    ASSERT_TRUE(input.create(host::Picture::filled(200, 120, 90, 90, 90, 128)));
    // The baseline is taken before either instance exists.
    const host::GLCensus before = host::GLCensus::take();
    {
        // Two instances exist at once, each at 75 % scale with Person scope. Both go out of scope
        // at the closing brace, after which the GL object census must equal the baseline.
        host::Instance a = dadiri_->instantiate(vp), b = dadiri_->instantiate(vp);
        ASSERT_TRUE(a.valid() && b.valid());
        for (const host::Instance* fx : {&a, &b}) {
            ASSERT_EQ(fx->setParam("Render_Scale", 2.0f), kit::kFFSuccess);
            ASSERT_EQ(fx->setParam("Scope", 1.0f), kit::kFFSuccess);
            ASSERT_EQ(frame(*fx, fb, vp, &input), kit::kFFSuccess);
        }
    }
    const host::GLCensus after = host::GLCensus::take();
    EXPECT_EQ(before, after) << before.difference(after);
}

}  // namespace
