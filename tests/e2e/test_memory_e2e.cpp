// The effect memory through the built test plug-in ZizMemoryFx (echo history, pre pass, three state passes;
// its picture is described in tests/fixtures/testfx/memory_fx.glsl), driven as a host drives it: each
// service reaches the effect, the host's GL state is left as it was, and nothing is left behind.
#include <GL/glew.h>

#include <array>
#include <string>

#include "host/GLCensus.h"
#include "tests/e2e/E2E.h"

namespace {

using Cell = std::array<float, 4>;

class MemoryEndToEnd : public e2e::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        if (HasFatalFailure()) return;
        lib_ = e2e::memoryFx();
        ASSERT_NE(lib_, nullptr);
        ASSERT_TRUE(fb_.create(64, 64, host::HostFramebuffer::Format::RGBA32F));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(inputs_[i].create(host::Picture::filled(64, 64, static_cast<uint8_t>(10 * (i + 1)), 0, 0, 255)));
    }

    // Code 20 with `t`, then code 17 with input i (red 10 x (i + 1)) at the viewport `vp`.
    uint32_t frame(const host::Instance& fx, double t, int i, const kit::ViewportStruct& vp) {
        EXPECT_EQ(fx.setTime(t), kit::kFFSuccess);
        fb_.bind(int32_t(vp.x), int32_t(vp.y), int32_t(vp.width), int32_t(vp.height));
        return fx.processFrame(inputs_[i].record(), fb_.fbo());
    }
    // A bottom-row cell, decoded from its four grey pixel columns (value / 2^17 each).
    Cell cell(const std::vector<float>& px, const kit::ViewportStruct& vp, int column) const {
        const uint32_t y = vp.y + vp.height / 4;
        Cell v{};
        for (uint32_t k = 0; k < 4; ++k) {
            const uint32_t x = vp.x + (2 * (4 * static_cast<uint32_t>(column) + k) + 1) * vp.width / 64;
            v[k] = e2e::pixel(px, fb_.width(), x, y)[3] * 131072.0f;
        }
        if (column == 1) v[2] = -v[2];  // the pre pass's lower clamp leaves negated
        return v;
    }

    host::PluginLibrary* lib_ = nullptr;
    host::HostFramebuffer fb_;
    host::InputTexture inputs_[3];
};

void expectCell(const Cell& got, const Cell& want, float tolerance, const std::string& what) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got[c], want[c], tolerance) << what << ", channel " << c;
}

TEST_F(MemoryEndToEnd, EachServiceReachesTheEffect) {
    const kit::ViewportStruct vp{0, 0, 32, 32};
    host::Instance fx = lib_->instantiate(vp);
    ASSERT_TRUE(fx.valid());
    ASSERT_EQ(fx.setParam("Probe", 21.0f), kit::kFFSuccess);
    ASSERT_EQ(frame(fx, 2.0, 0, vp), kit::kFFSuccess);
    ASSERT_EQ(frame(fx, 2.05, 1, vp), kit::kFFSuccess);
    ASSERT_EQ(frame(fx, 2.2, 2, vp), kit::kFFSuccess);
    const std::vector<float> px = fb_.readRGBA32F();
    expectCell(cell(px, vp, 0), {32, 32, 32, 32}, 1e-3f, "pre: resolution and size");
    EXPECT_EQ(cell(px, vp, 1)[0], 21.0f) << "pre: the parameter";
    // 0.15 s since the previous frame: stateDt clamped to 1/15.
    expectCell(cell(px, vp, 2), {3, 123, 1 / 15.0f, 32}, 1e-3f,
               "state: three frames, passes 0 1 2, stateDt, the pre target");
    expectCell(cell(px, vp, 3), {32, 32, 32, 21}, 1e-3f, "state: resolution, size, the parameter");
    // Captures at 2.0 (refill with input 0) and 2.2 (input 2); 2.05 was too early.
    expectCell(cell(px, vp, 7), {30, 10, 10, 10}, 0.01f, "echoes, newest first");
    expectCell(cell(px, vp, 6), {0, 0.2f, 0.2f, 0.2f}, 1e-4f, "echo ages");
    EXPECT_EQ(cell(px, vp, 5)[1], 2.0f) << "echoCount";
}

TEST_F(MemoryEndToEnd, HostStateUnchangedNothingMadeInSteadyFramesNothingLeft) {
    const kit::ViewportStruct vp{4, 2, 40, 30};
    const host::GLCensus empty = host::GLCensus::take();
    {
        // A host that leaves a lot in force around the call, on units the plug-in does not use.
        GLuint hostTexture = 0;
        glGenTextures(1, &hostTexture);
        glActiveTexture(GL_TEXTURE13);
        glBindTexture(GL_TEXTURE_2D, hostTexture);
        glActiveTexture(GL_TEXTURE0);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 20, 20);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);

        host::Instance fx = lib_->instantiate(vp);
        ASSERT_TRUE(fx.valid());
        struct Step {
            const char* what;
            double t;
            kit::ViewportStruct vp;
        };
        const kit::ViewportStruct small{0, 0, 24, 16};
        const Step steps[] = {
            {"first frame: slots and pair made, refill, restart", 1.0, vp},
            {"no capture", 1.01, vp},
            {"a capture", 1.2, vp},
            {"a pause", 4.0, vp},
            {"time going back", 3.0, vp},
            {"a viewport change", 3.01, small},
            {"steady", 3.02, small},
        };
        host::GLCensus settled;
        uint32_t width = vp.width;
        for (const Step& s : steps) {
            if (s.vp.width != width) {
                ASSERT_EQ(fx.resize(s.vp), kit::kFFSuccess);
                width = s.vp.width;
            }
            EXPECT_EQ(fx.setTime(s.t), kit::kFFSuccess);
            fb_.bind(int32_t(s.vp.x), int32_t(s.vp.y), int32_t(s.vp.width), int32_t(s.vp.height));
            const host::GLState before = host::GLState::capture();
            EXPECT_EQ(fx.processFrame(inputs_[0].record(), fb_.fbo()), kit::kFFSuccess) << s.what;
            const host::GLState after = host::GLState::capture();
            EXPECT_EQ(before, after) << s.what << "\n" << before.difference(after);
            if (std::string(s.what) == "a viewport change") settled = host::GLCensus::take();
        }
        const host::GLCensus steady = host::GLCensus::take();
        EXPECT_EQ(settled, steady) << "a steady frame makes nothing\n" << settled.difference(steady);

        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glActiveTexture(GL_TEXTURE13);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        glDeleteTextures(1, &hostTexture);
    }
    const host::GLCensus after = host::GLCensus::take();
    EXPECT_EQ(empty, after) << "de-instantiated\n" << empty.difference(after);
}

}  // namespace
