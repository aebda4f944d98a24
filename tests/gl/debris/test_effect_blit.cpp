// The effect output copied into the host's framebuffer by a blit: only where the host's state makes it the
// picture the drawn copy gives, the same picture to the bit where it is used, and the host's read binding
// and error state as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "kit/FrameBindings.h"
#include "kit/Scoped.h"
#include "tests/gl/DebrisSupport.h"

namespace {

using testdebris::Piece;
using testdebris::livingPiece;
using testgl::Vec4;

constexpr int kW = 96, kH = 64;

// The frame's record of a host with no blending and every channel written, at a kW x kH viewport; what a
// blit skips read from GL as it stands.
pipeline::HostState plainHost() {
    pipeline::HostState host;
    host.viewport[2] = kW;
    host.viewport[3] = kH;
    host.readDrawOnly();
    return host;
}

class EffectBlit : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PIPELINE_GL();
        ASSERT_TRUE(effect_.create(kW, kH, GL_RGBA8));
        ASSERT_TRUE(host_.create(kW, kH, GL_RGBA8));
    }
    void TearDown() override {
        effect_.release();
        host_.release();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    pipeline::RenderTarget effect_;
    pipeline::RenderTarget host_;
};

// Each state a draw goes through and a blit does not rules the blit out; the host's own state is left.
TEST_F(EffectBlit, UsedOnlyWhereTheHostStateGivesTheDrawnPicture) {
    kit::RestoringBothFramebuffers fb(host_.framebuffer());
    EXPECT_TRUE(debris::blitMatchesDraw(effect_, plainHost()));

    struct Case {
        const char* what;
        std::function<void(pipeline::HostState&)> set;
        std::function<void()> undo;
    };
    auto cap = [](GLenum c) {
        return [c](pipeline::HostState& h) {
            glEnable(c);
            h.readDrawOnly();
            h.readKeptOut();
        };
    };
    auto uncap = [](GLenum c) { return [c]() { glDisable(c); }; };
    const Case cases[] = {
        {"blending", [](pipeline::HostState& h) { h.blend[0] = GL_TRUE; }, [] {}},
        {"a partial colour mask", [](pipeline::HostState& h) { h.colourMask[0][3] = GL_FALSE; }, [] {}},
        {"an upscale", [](pipeline::HostState& h) { h.viewport[2] = 2 * kW; }, [] {}},
        {"another height", [](pipeline::HostState& h) { h.viewport[3] = kH - 1; }, [] {}},
        {"the depth test", cap(GL_DEPTH_TEST), uncap(GL_DEPTH_TEST)},
        {"the stencil test", cap(GL_STENCIL_TEST), uncap(GL_STENCIL_TEST)},
        {"a logic op", cap(GL_COLOR_LOGIC_OP), uncap(GL_COLOR_LOGIC_OP)},
        {"sRGB encoding", cap(GL_FRAMEBUFFER_SRGB), uncap(GL_FRAMEBUFFER_SRGB)},
        {"rasterizer discard", cap(GL_RASTERIZER_DISCARD), uncap(GL_RASTERIZER_DISCARD)},
        {"a record without what a blit skips", [](pipeline::HostState& h) { h.drawOnlyKnown = false; }, [] {}},
    };
    for (const Case& c : cases) {
        pipeline::HostState host = plainHost();
        c.set(host);
        EXPECT_FALSE(debris::blitMatchesDraw(effect_, host)) << c.what;
        EXPECT_FALSE(debris::blitEffectOutput(effect_, host)) << c.what;
        c.undo();
    }
    EXPECT_TRUE(debris::blitMatchesDraw(effect_, plainHost()));  // each case undone
}

// A blit into a multisampled framebuffer is an error: the drawn copy is kept, and no error is left.
TEST_F(EffectBlit, NotIntoAMultisampledFramebuffer) {
    GLuint rb = 0, fbo = 0;
    glGenRenderbuffers(1, &rb);
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, GL_RGBA8, kW, kH);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &fbo);
    {
        kit::RestoringBothFramebuffers fb(fbo);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rb);
        ASSERT_EQ(glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        EXPECT_FALSE(debris::blitEffectOutput(effect_, plainHost()));
    }
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &rb);
}

// Through the whole composite, with pieces over an effect output with translucent and empty parts, at a
// viewport that does not start at the framebuffer's corner: the blit and the drawn copy give the same bits
// in 8-bit and float framebuffers, and the host's read binding is put back.
TEST(EffectBlitComposite, SamePictureAsTheDrawnCopy) {
    REQUIRE_PIPELINE_GL();
    debris::Debris d;
    ASSERT_TRUE(d.ensure(kW, kH));
    std::vector<Piece> pieces;
    for (int i = 0; i < 40; ++i) {
        Piece p = livingPiece(0.05f + 0.037f * static_cast<float>(i), 0.02f + 0.024f * static_cast<float>(i), 0.4f,
                              -0.2f, 0.03f + 0.002f * static_cast<float>(i % 7), 4.9f);
        p.angle() = 0.3f * static_cast<float>(i);
        p.z() = i % 3 == 0 ? -0.4f : 0.5f;
        pieces.push_back(p);
    }
    testdebris::uploadCurrent(d.state(), pieces);
    testdebris::uploadPicture(d.state().currentAtlas().texture(), debris::kAtlasWidth, debris::kAtlasHeight,
                              [](float, float) { return Vec4{0.9f, 0.5f, 0.2f, 1.0f}; });
    testdebris::uploadPicture(d.effectTarget().texture(), kW, kH, [](float u, float v) {
        const float a = u < 0.3f ? 0.0f : u < 0.6f ? 0.5f : 1.0f;
        return Vec4{0.8f * a * v, 0.3f * a, 0.6f * a * (1.0f - v), a};
    });
    d.setPreset(3);  // "Water"
    {
        kit::RestoringViewport keep;
        kit::FrameBindings bindings(kit::boundDrawFramebuffer());
        d.runTiles(bindings, testpipe::quad(), 1.0f / 60.0f);
    }

    pipeline::RenderTarget readSide;
    ASSERT_TRUE(readSide.create(4, 4, GL_RGBA8));
    GLenum format = GL_RGBA8;
    auto composite = [&](const pipeline::HostState* host) {
        pipeline::RenderTarget out;
        EXPECT_TRUE(out.create(kW + 10, kH + 6, format));
        kit::RestoringBothFramebuffers fb(out.framebuffer());
        const GLfloat grey[4] = {0.25f, 0.25f, 0.25f, 0.25f};  // 64 / 255 once stored
        glClearBufferfv(GL_COLOR, 0, grey);
        kit::RestoringViewport keep;
        glViewport(7, 3, kW, kH);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readSide.framebuffer());
        pipeline::HostState asked;
        if (host) {
            asked = *host;
            asked.readDrawOnly();  // as the frame does at its start
            EXPECT_TRUE(debris::blitMatchesDraw(d.effectTarget(), asked));
        }
        kit::FrameBindings bindings(kit::boundDrawFramebuffer());
        d.composite(bindings, testpipe::quad(), host ? &asked : nullptr);
        GLint read = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
        EXPECT_EQ(read, static_cast<GLint>(readSide.framebuffer()));
        std::vector<Vec4> px = testpipe::readBack(out);
        out.release();
        return px;
    };
    pipeline::HostState host = plainHost();
    host.viewport[0] = 7;
    host.viewport[1] = 3;
    // Host framebuffers of 8-bit, half and full float channels.
    std::vector<Vec4> drawn;
    for (const GLenum f : {GL_RGBA8, GL_RGBA16F, GL_RGBA32F}) {
        SCOPED_TRACE(f == GL_RGBA8 ? "RGBA8" : f == GL_RGBA16F ? "RGBA16F" : "RGBA32F");
        format = f;
        const std::vector<Vec4> viaDraw = composite(nullptr);
        const std::vector<Vec4> viaBlit = composite(&host);
        ASSERT_EQ(viaDraw.size(), viaBlit.size());
        int differ = 0;
        for (size_t k = 0; k < viaDraw.size(); ++k) differ += viaDraw[k] == viaBlit[k] ? 0 : 1;
        EXPECT_EQ(differ, 0);
        const float grey = f == GL_RGBA8 ? 64 / 255.0f : 0.25f;
        EXPECT_EQ(viaBlit[0], (Vec4{grey, grey, grey, grey})) << "outside the viewport: untouched";
        if (f == GL_RGBA8) drawn = viaDraw;
    }
    format = GL_RGBA8;
    testdebris::uploadCurrent(d.state(), {});  // nothing lives: the effect output alone
    {
        kit::RestoringViewport keep;
        kit::FrameBindings bindings(kit::boundDrawFramebuffer());
        d.runTiles(bindings, testpipe::quad(), 1.0f / 60.0f);
    }
    const std::vector<Vec4> alone = composite(&host);
    ASSERT_EQ(drawn.size(), alone.size());
    int pieced = 0;
    for (size_t k = 0; k < drawn.size(); ++k)
        for (size_t c = 0; c < 4; ++c)
            if (std::fabs(drawn[k][c] - alone[k][c]) > 0.05f) {
                ++pieced;
                break;
            }
    EXPECT_GT(pieced, 200) << "the pieces show";
    readSide.release();
    d.release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
