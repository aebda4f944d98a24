// Scoped bindings inside a frame that knows the host's bindings: the draw framebuffer is bound alone and
// restored from the frame's record (not asked of GL), the host's read binding is never touched, nested
// bindings unwind in order, texture units end unbound with unit 0
// selected; outside a frame they ask GL as before.
#include <gtest/gtest.h>

#include "kit/Scoped.h"
#include "pipeline/groundwork/RenderTarget.h"
#include "tests/gl/PipelineSupport.h"

namespace {

GLint binding(GLenum which) {
    GLint v = -1;
    glGetIntegerv(which, &v);
    return v;
}

class ScopedBindings : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PIPELINE_GL();
        for (pipeline::RenderTarget& t : targets_) ASSERT_TRUE(t.create(4, 4, GL_RGBA8));
    }
    void TearDown() override {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        for (pipeline::RenderTarget& t : targets_) t.release();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    GLuint fbo(int i) const { return targets_[i].framebuffer(); }
    GLuint tex(int i) const { return targets_[i].texture(); }

    pipeline::RenderTarget targets_[4];
};

TEST_F(ScopedBindings, InsideAFrameFramebuffersComeBackFromTheRecord) {
    struct Case {
        const char* what;
        int draw, read;
    };
    for (const Case c : {Case{"draw and read apart", 0, 1}, Case{"one framebuffer", 1, 1}}) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo(c.draw));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo(c.read));
        {
            kit::ScopedFrameBindings frame(static_cast<GLint>(fbo(c.draw)));
            {
                kit::ScopedFramebuffer outer(fbo(2));
                {
                    kit::ScopedFramebuffer inner(fbo(3));
                    EXPECT_EQ(binding(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo(3))) << c.what;
                }
                EXPECT_EQ(binding(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo(2))) << c.what;
                EXPECT_EQ(binding(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo(c.read))) << c.what;
            }
            EXPECT_EQ(binding(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo(c.draw))) << c.what;
            EXPECT_EQ(binding(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo(c.read))) << c.what;

            // What the frame restores is its record, whatever GL holds meanwhile: the record is not re-read.
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo(3));
            { kit::ScopedFramebuffer pass(fbo(2)); }
            EXPECT_EQ(binding(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo(c.draw))) << c.what;
            EXPECT_EQ(binding(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo(c.read))) << c.what;
        }
        // Outside a frame a scoped binding asks GL.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo(1));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo(0));
        { kit::ScopedFramebuffer pass(fbo(2)); }
        EXPECT_EQ(binding(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo(1))) << c.what;
        EXPECT_EQ(binding(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo(0))) << c.what;
    }
}

TEST_F(ScopedBindings, TextureUnitsEndUnboundWithUnitZeroSelected) {
    for (const GLuint hostUnit : {0u, 5u}) {
        glActiveTexture(GL_TEXTURE0 + hostUnit);
        {
            kit::ScopedFrameBindings frame(0);
            {
                kit::ScopedTexture t0(0, tex(0));
                kit::ScopedTexture t1(1, tex(1));
                kit::ScopedTexture t2(2, tex(2));
                // By hand on a further unit, then back to the innermost scoped unit.
                kit::selectTextureUnit(3);
                glBindTexture(GL_TEXTURE_2D, tex(3));
                kit::selectTextureUnit(2);
                for (GLuint u = 0; u < 4; ++u) {
                    glActiveTexture(GL_TEXTURE0 + u);
                    EXPECT_EQ(binding(GL_TEXTURE_BINDING_2D), static_cast<GLint>(tex(static_cast<int>(u))));
                }
                glActiveTexture(GL_TEXTURE0 + 2);  // as the frame knows it
                kit::selectTextureUnit(3);
                glBindTexture(GL_TEXTURE_2D, 0);
                kit::selectTextureUnit(2);
            }
            { kit::ScopedTexture again(1, tex(1)); }
        }
        EXPECT_EQ(binding(GL_ACTIVE_TEXTURE), GL_TEXTURE0) << "host unit " << hostUnit;
        for (GLuint u = 0; u < 4; ++u) {
            glActiveTexture(GL_TEXTURE0 + u);
            EXPECT_EQ(binding(GL_TEXTURE_BINDING_2D), 0) << "unit " << u << ", host unit " << hostUnit;
        }
        glActiveTexture(GL_TEXTURE0);
    }
}

}  // namespace
