// Host bugs the plug-in survives cleanly: an input texture name that names no texture (a source torn down)
// fails that frame and leaves neither a GL error nor a changed GL state; an instance made with a 0 x 0
// viewport and never resized draws the picture it would draw anywhere.
#include <GL/glew.h>

#include <cmath>

#include "tests/e2e/DadiriRig.h"

namespace {

constexpr uint32_t kW = 64, kH = 48;

class HostMisuse : public e2e::GLTest {
protected:
    void SetUp() override {
        e2e::GLTest::SetUp();
        if (HasFatalFailure()) return;
        lib_ = e2e::dadiri();
        ASSERT_NE(lib_, nullptr);
        ASSERT_TRUE(fb_.create(kW, kH, host::HostFramebuffer::Format::RGBA32F));
        ASSERT_TRUE(input_.create(e2e::subjectPicture(kW, kH, e2e::Backdrop::Transparent)));
    }
    // One frame into the cleared framebuffer: the answer, with GL errors and GL state changes recorded.
    uint32_t frame(const host::Instance& fx, const kit::TextureStruct& record, double time) {
        fb_.clear(0, 0, 0, 0);
        fb_.bind();
        fx.setTime(time);
        while (glGetError() != GL_NO_ERROR) {
        }
        const host::GLState before = host::GLState::capture();
        const uint32_t answer = fx.processFrame(record, fb_.fbo());
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "a GL error left for the host";
        EXPECT_EQ(before, host::GLState::capture());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return answer;
    }

    host::PluginLibrary* lib_ = nullptr;
    host::HostFramebuffer fb_;
    host::InputTexture input_;
};

TEST_F(HostMisuse, InputNameThatIsNoTextureFailsTheFrameCleanly) {
    host::Instance fx = lib_->instantiate({0, 0, kW, kH});
    ASSERT_TRUE(fx.valid());
    // (A framebuffer's or buffer's name is no test: names are counted per kind, so a texture may share it.)
    GLuint deleted = 0;
    glGenTextures(1, &deleted);
    glBindTexture(GL_TEXTURE_2D, deleted);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &deleted);
    struct Case {
        const char* what;
        GLuint name;
    };
    double t = 1.0;
    for (const Case c : {Case{"a deleted texture", deleted}, Case{"never made", 900000u}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(frame(fx, input_.record(), t += 0.02), kit::kFFSuccess);
        kit::TextureStruct bogus = input_.record();
        bogus.Handle = c.name;
        // Twice: the second frame with the same name takes the remembered answer.
        EXPECT_EQ(frame(fx, bogus, t += 0.02), kit::kFFFail);
        EXPECT_EQ(frame(fx, bogus, t += 0.02), kit::kFFFail);
        EXPECT_EQ(frame(fx, input_.record(), t += 0.02), kit::kFFSuccess) << "the next good frame renders";
    }
}

TEST_F(HostMisuse, ZeroViewportAtInstantiationDrawsAValidPicture) {
    // Still input: the inertia spring stays at rest, so Inertia 1 and 0 must draw the same picture.
    std::vector<float> pictures[2];
    for (int inertia = 0; inertia < 2; ++inertia) {
        host::Instance fx = lib_->instantiate({0, 0, 0, 0});
        ASSERT_TRUE(fx.valid());
        ASSERT_EQ(fx.setParam("Inertia", static_cast<float>(inertia)), kit::kFFSuccess);
        // Rate 0 and Data 0: Dadiri's own picture does not follow the frame clock.
        ASSERT_EQ(fx.setParam("Rate", 0.0f), kit::kFFSuccess);
        ASSERT_EQ(fx.setParam("Data", 0.0f), kit::kFFSuccess);
        for (int f = 0; f < 4; ++f) ASSERT_EQ(frame(fx, input_.record(), 2.0 + f / 60.0), kit::kFFSuccess);
        pictures[inertia] = fb_.readRGBA32F();
    }
    ASSERT_EQ(pictures[0].size(), size_t(kW) * kH * 4);
    ASSERT_EQ(pictures[0].size(), pictures[1].size());
    size_t differing = 0, finite = 0;
    float alpha = 0.0f;
    for (size_t i = 0; i < pictures[0].size(); ++i) {
        differing += std::fabs(pictures[0][i] - pictures[1][i]) > 1e-3f;
        finite += std::isfinite(pictures[1][i]);
        if (i % 4 == 3) alpha += pictures[1][i];
    }
    EXPECT_EQ(finite, pictures[1].size());
    EXPECT_EQ(differing, 0u) << "a body at rest displaces nothing";
    EXPECT_GT(alpha, 100.0f) << "the subject shows";
}

}  // namespace
