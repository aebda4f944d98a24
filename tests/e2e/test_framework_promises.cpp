// What the framework promises any effect, through built binaries as a host drives them: ZizHookFx (its
// own text tests the 3D and reveal switches, its hooks set a uniform, bind a texture, select units and
// leave blending on every draw buffer and the scissor on, set a uniform from the after-fields hook) draws the
// same picture in lean and full frames and leaves the host's state, every draw buffer's included, as it
// found it; a host with blending or a colour mask on draw buffer 1 alone gets Dadiri's picture and its
// per-buffer state back untouched.
#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "host/GLState.h"
#include "tests/e2e/E2E.h"
#include "tests/e2e/MotionRig.h"

namespace {

void hostDefaults() {
    for (GLuint b = 0; b < host::GLState::kDrawBuffers; ++b) {
        glDisablei(GL_BLEND, b);
        glColorMaski(b, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    glBlendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
}

class FrameworkPromises : public e2e::GLTest {};

TEST_F(FrameworkPromises, HookEffectDrawsTheSamePictureInLeanAndFullFramesAndLeavesTheHostAsItWas) {
    host::PluginLibrary* lib = e2e::hookFx();
    ASSERT_NE(lib, nullptr);
    const kit::ViewportStruct vp{0, 0, 32, 32};
    host::HostFramebuffer fb;
    ASSERT_TRUE(fb.create(32, 32, host::HostFramebuffer::Format::RGBA32F));
    host::InputTexture input;
    ASSERT_TRUE(input.create(host::Picture::filled(32, 32, 40, 80, 120, 255)));
    host::Instance fx = lib->instantiate(vp);
    ASSERT_TRUE(fx.valid());

    struct Case {
        const char* what;
        float studio3D, motionMode, motion;
    };
    // The last two run the full program: the reveal is wanted, at a strength too small to show.
    const Case cases[] = {
        {"lean: defaults", 0.0f, 0.0f, 1.0f},
        {"lean: again", 0.0f, 0.0f, 1.0f},
        {"full: reveal at 0.0011", 0.0f, 1.0f, 0.0011f},
        {"full: again", 0.0f, 1.0f, 0.0011f},
        {"lean: back", 0.0f, 0.0f, 1.0f},
    };
    int n = 0;
    for (const Case& c : cases) {
        ASSERT_EQ(fx.setParam("Studio_3D", c.studio3D), kit::kFFSuccess);
        ASSERT_EQ(fx.setParam("Motion_Mode", c.motionMode), kit::kFFSuccess);
        ASSERT_EQ(fx.setParam("Motion", c.motion), kit::kFFSuccess);
        EXPECT_EQ(fx.setTime(5.0 + n++ / 60.0), kit::kFFSuccess);
        // A host whose blend function and scissor box would show if the frame left either switched on.
        fb.clear(0.0f, 0.125f, 0.0f, 0.125f);
        fb.bind();
        hostDefaults();
        glBlendFunc(GL_ONE, GL_ONE);
        glScissor(0, 0, 2, 2);
        // Blending and colour masks differ from buffer to buffer, so a hook's plain glEnable(GL_BLEND) shows
        // on every one of them.
        glColorMaski(3, GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
        glEnablei(GL_BLEND, 6);
        const host::GLState before = host::GLState::capture();
        ASSERT_EQ(fx.processFrame(input.record(), fb.fbo()), kit::kFFSuccess) << c.what;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.what;
        const host::GLState after = host::GLState::capture();
        EXPECT_EQ(before, after) << c.what << ": " << before.difference(after);
        hostDefaults();

        const std::vector<float> px = fb.readRGBA32F();
        for (const auto& [x, y] : {std::pair<uint32_t, uint32_t>{16, 16}, {5, 27}, {28, 3}}) {
            const float* p = e2e::pixel(px, 32, x, y);
            EXPECT_NEAR(p[0], 0.75f, 0.003f) << c.what << ": the effect's own switches, both on";
            EXPECT_NEAR(p[1], 0.5f, 0.003f) << c.what << ": the hook's uniform and texture";
            EXPECT_NEAR(p[2], 0.25f, 0.003f) << c.what << ": the state pass, neither blended nor clipped";
            EXPECT_NEAR(p[3], 1.0f, 0.003f) << c.what;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Dadiri on the moving block, 8 frames; `hostState` is set after the host binds its framebuffer. Every
// frame must leave buffers 0 and 1 as the host set them. The last picture.
std::vector<uint8_t> movingDadiri(void (*hostState)(), const std::string& what) {
    host::PluginLibrary* lib = e2e::dadiri();
    if (!lib) return {};
    host::HostFramebuffer fb;
    EXPECT_TRUE(fb.create(motione2e::kW, motione2e::kH));
    host::Instance fx = lib->instantiate({0, 0, motione2e::kW, motione2e::kH});
    EXPECT_TRUE(fx.valid());
    for (const auto& [name, value] : motione2e::steadyDadiri({{"Inertia", 1.0f}}))
        EXPECT_EQ(fx.setParam(name, value), kit::kFFSuccess) << name;
    for (int f = 0; f < 8; ++f) {
        host::InputTexture input;
        EXPECT_TRUE(input.create(motione2e::movingBlock(f)));
        fb.clear(0, 0, 0, 0);
        fb.bind();
        hostDefaults();
        if (hostState) hostState();
        const host::GLState before = host::GLState::capture();
        fx.setTime(10.0 + f / 60.0);
        EXPECT_EQ(fx.processFrame(input.record(), fb.fbo()), kit::kFFSuccess) << what << ", frame " << f;
        const host::GLState after = host::GLState::capture();
        EXPECT_EQ(before, after) << what << ", frame " << f << ": " << before.difference(after);
        hostDefaults();
        glBlendFunci(1, GL_ONE, GL_ZERO);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    return fb.readRGBA8();
}

// Blending and colour masks set per draw buffer: the body physics writes buffers 0 and 1, so both are kept
// out of it, and each comes back as the host had it (not buffer 0's state copied onto every buffer).
TEST_F(FrameworkPromises, HostStateOnOneDrawBufferNeitherReachesThePassesNorSpreadsToTheOthers) {
    struct Case {
        const char* what;
        void (*set)();
    };
    const Case cases[] = {
        {"blending on buffer 1 only, adding",
         [] {
             glBlendFunci(1, GL_ONE, GL_ONE);
             glEnablei(GL_BLEND, 1);
         }},
        {"buffer 1 masked off", [] { glColorMaski(1, GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE); }},
        {"blending on buffer 0 only (replacing, so the picture shows nothing of it), buffer 1 partly masked",
         [] {
             glBlendFunci(1, GL_ONE, GL_ONE);
             glEnablei(GL_BLEND, 0);
             glColorMaski(1, GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
         }},
    };
    const std::vector<uint8_t> reference = movingDadiri(nullptr, "reference");
    ASSERT_FALSE(reference.empty());
    for (const Case& c : cases) {
        const std::vector<uint8_t> got = movingDadiri(c.set, c.what);
        ASSERT_EQ(got.size(), reference.size());
        int largest = 0;
        for (size_t i = 0; i < got.size(); ++i) largest = std::max(largest, std::abs(int(got[i]) - int(reference[i])));
        EXPECT_EQ(largest, 0) << c.what << ": the picture changed";
    }
}

// An effect's own texture made in its initialise hook through kit::createTexture2D comes out right whatever
// unpack state the host left at instantiation, and that state comes back: HookFx's red texture shows as the
// hook's 0.5 in green.
TEST_F(FrameworkPromises, AnEffectsOwnTextureIsMadeUnderItsOwnUnpackState) {
    host::PluginLibrary* lib = e2e::hookFx();
    ASSERT_NE(lib, nullptr);
    GLuint unpack = 0;
    glGenBuffers(1, &unpack);
    const std::vector<uint8_t> zeros(4096, 0);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, unpack);
    glBufferData(GL_PIXEL_UNPACK_BUFFER, static_cast<GLsizeiptr>(zeros.size()), zeros.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    struct Case {
        const char* what;
        void (*set)(GLuint buffer);
        void (*reset)();
    };
    const Case cases[] = {
        {"a pixel-unpack buffer bound", [](GLuint b) { glBindBuffer(GL_PIXEL_UNPACK_BUFFER, b); },
         [] { glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0); }},
        {"row length, skips and alignment set",
         [](GLuint) {
             glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
             glPixelStorei(GL_UNPACK_SKIP_PIXELS, 3);
             glPixelStorei(GL_UNPACK_SKIP_ROWS, 2);
             glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
         },
         [] {
             glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
             glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
             glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
             glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
         }},
    };
    host::HostFramebuffer fb;
    ASSERT_TRUE(fb.create(16, 16, host::HostFramebuffer::Format::RGBA32F));
    host::InputTexture input;
    ASSERT_TRUE(input.create(host::Picture::filled(16, 16, 40, 80, 120, 255)));
    for (const Case& c : cases) {
        c.set(unpack);
        const host::GLState before = host::GLState::capture();
        host::Instance fx = lib->instantiate({0, 0, 16, 16});
        const host::GLState after = host::GLState::capture();
        c.reset();
        ASSERT_TRUE(fx.valid()) << c.what;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.what;
        EXPECT_EQ(before, after) << c.what << ": " << before.difference(after);
        fx.setTime(1.0);
        fb.bind();
        ASSERT_EQ(fx.processFrame(input.record(), fb.fbo()), kit::kFFSuccess) << c.what;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        const std::vector<float> px = fb.readRGBA32F();
        EXPECT_NEAR(e2e::pixel(px, 16, 8, 8)[1], 0.5f, 0.003f) << c.what << ": the effect's red texture";
    }
    glDeleteBuffers(1, &unpack);
    fb.release();
    input.release();
}

}  // namespace
