// Scoped bindings of a frame, through its bindings record: the draw framebuffer is bound alone and restored
// from the record (not asked of GL), the host's read binding is never touched, nested bindings unwind in
// order, texture units end unbound with unit 0 selected, a host's sampler object is off the units the frame
// selects until it closes. Outside a frame, RestoringBothFramebuffers asks GL for both bindings. The names
// say what is left: a Restoring binding puts back what was there, a Resetting one leaves 0 whatever was there.
#include <gtest/gtest.h>

#include <functional>

#include "framework/HookBindings.h"
#include "kit/FrameBindings.h"
#include "kit/Scoped.h"
#include "pipeline/groundwork/PassProgram.h"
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
            kit::FrameBindings frame(static_cast<GLint>(fbo(c.draw)));
            {
                kit::RestoringFramebuffer outer(frame, fbo(2));
                {
                    kit::RestoringFramebuffer inner(frame, fbo(3));
                    EXPECT_EQ(binding(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo(3))) << c.what;
                }
                EXPECT_EQ(binding(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo(2))) << c.what;
                EXPECT_EQ(binding(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo(c.read))) << c.what;
            }
            EXPECT_EQ(binding(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo(c.draw))) << c.what;
            EXPECT_EQ(binding(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo(c.read))) << c.what;

            // What the frame restores is its record, whatever GL holds meanwhile: the record is not re-read.
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo(3));
            { kit::RestoringFramebuffer pass(frame, fbo(2)); }
            EXPECT_EQ(binding(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo(c.draw))) << c.what;
            EXPECT_EQ(binding(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo(c.read))) << c.what;
        }
        // Outside a frame the scoped binding for both asks GL.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo(1));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo(0));
        {
            kit::RestoringBothFramebuffers made(fbo(2));
            EXPECT_EQ(binding(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo(2))) << c.what;
        }
        EXPECT_EQ(binding(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo(1))) << c.what;
        EXPECT_EQ(binding(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo(0))) << c.what;
    }
}

TEST_F(ScopedBindings, TextureUnitsEndUnboundWithUnitZeroSelected) {
    for (const GLuint hostUnit : {0u, 5u}) {
        glActiveTexture(GL_TEXTURE0 + hostUnit);
        {
            kit::FrameBindings frame(0);
            {
                kit::ResettingTexture t0(frame, 0, tex(0));
                kit::ResettingTexture t1(frame, 1, tex(1));
                kit::ResettingTexture t2(frame, 2, tex(2));
                // By hand on a further unit, then back to the innermost scoped unit.
                frame.selectTextureUnit(3);
                glBindTexture(GL_TEXTURE_2D, tex(3));
                frame.selectTextureUnit(2);
                for (GLuint u = 0; u < 4; ++u) {
                    glActiveTexture(GL_TEXTURE0 + u);
                    EXPECT_EQ(binding(GL_TEXTURE_BINDING_2D), static_cast<GLint>(tex(static_cast<int>(u))));
                }
                glActiveTexture(GL_TEXTURE0 + 2);  // as the frame knows it
                frame.selectTextureUnit(3);
                glBindTexture(GL_TEXTURE_2D, 0);
                frame.selectTextureUnit(2);
            }
            { kit::ResettingTexture again(frame, 1, tex(1)); }
        }
        EXPECT_EQ(binding(GL_ACTIVE_TEXTURE), GL_TEXTURE0) << "host unit " << hostUnit;
        for (GLuint u = 0; u < 4; ++u) {
            glActiveTexture(GL_TEXTURE0 + u);
            EXPECT_EQ(binding(GL_TEXTURE_BINDING_2D), 0) << "unit " << u << ", host unit " << hostUnit;
        }
        glActiveTexture(GL_TEXTURE0);
    }
}

// A sampler object the host left on a unit would override the filtering of the frame's textures there: the
// frame takes it off each unit it selects, however it selects it, and binds it back when it closes. A unit
// the frame never selects keeps the host's sampler throughout.
TEST_F(ScopedBindings, HostSamplersAreOffTheUnitsAFrameSelectsUntilItCloses) {
    GLuint samplers[2] = {0, 0};
    glGenSamplers(2, samplers);
    constexpr GLuint kUntouched = 6;
    const auto samplerOn = [](GLuint unit, kit::FrameBindings* frame) {
        glActiveTexture(GL_TEXTURE0 + unit);
        const GLint s = binding(GL_SAMPLER_BINDING);
        if (frame) frame->forgetTextureUnit();
        return s;
    };
    framework::HookBindings hooks;
    struct Case {
        const char* what;
        GLuint unit;
        std::function<void(kit::FrameBindings&)> select;
    };
    const Case cases[] = {
        {"a scoped texture", 1, [&](kit::FrameBindings& f) { kit::ResettingTexture t(f, 1, tex(0)); }},
        {"selected through the record", 3, [](kit::FrameBindings& f) { f.selectTextureUnit(3); }},
        {"selected again by hand", 4, [](kit::FrameBindings& f) { f.reselectTextureUnit(4); }},
        {"a hook's texture", 13,
         [&](kit::FrameBindings& f) {
             const framework::HookBindings::InHook inHook(hooks, f);
             EXPECT_TRUE(hooks.bindTexture(13, tex(0)) && hooks.unbindAll(f));
         }},
    };
    for (const Case& c : cases) {
        glBindSampler(c.unit, samplers[0]);
        glBindSampler(kUntouched, samplers[1]);
        glActiveTexture(GL_TEXTURE0);
        {
            kit::FrameBindings frame(0);
            c.select(frame);
            c.select(frame);  // the second time finds it off already
            EXPECT_EQ(samplerOn(c.unit, &frame), 0) << c.what;
            EXPECT_EQ(samplerOn(kUntouched, &frame), static_cast<GLint>(samplers[1])) << c.what;
        }
        EXPECT_EQ(binding(GL_ACTIVE_TEXTURE), GL_TEXTURE0) << c.what;
        EXPECT_EQ(samplerOn(c.unit, nullptr), static_cast<GLint>(samplers[0])) << c.what << ": the host's sampler back";
        EXPECT_EQ(samplerOn(kUntouched, nullptr), static_cast<GLint>(samplers[1])) << c.what;
        glBindSampler(c.unit, 0);
        glBindSampler(kUntouched, 0);
        glActiveTexture(GL_TEXTURE0);
    }
    glDeleteSamplers(2, samplers);
}

// With something else bound before each: the restoring ones put it back, the resetting ones leave 0 (no
// program, no texture on the unit, unit 0 selected); a frame's texture as well as those outside a frame.
TEST_F(ScopedBindings, RestoringPutsBackAndResettingLeavesZero) {
    pipeline::PassProgram before, inside;
    const char* fs = "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    ASSERT_TRUE(testpipe::compilePass(before, fs) && testpipe::compilePass(inside, fs));
    glUseProgram(before.id());
    { kit::ResettingProgram p(inside.id()); EXPECT_EQ(binding(GL_CURRENT_PROGRAM), static_cast<GLint>(inside.id())); }
    EXPECT_EQ(binding(GL_CURRENT_PROGRAM), 0) << "resetting: none in use, not the program used before";

    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, tex(0));
    {
        kit::FrameBindings frame(kit::boundDrawFramebuffer());
        kit::ResettingTexture t(frame, 3, tex(1));
    }
    EXPECT_EQ(binding(GL_ACTIVE_TEXTURE), GL_TEXTURE0) << "resetting: unit 0, not the unit selected before";
    glActiveTexture(GL_TEXTURE3);
    EXPECT_EQ(binding(GL_TEXTURE_BINDING_2D), 0) << "resetting: unbound, not the texture bound before";
    glActiveTexture(GL_TEXTURE0);

    glBindFramebuffer(GL_FRAMEBUFFER, fbo(0));
    glViewport(1, 2, 3, 4);
    {
        kit::RestoringViewport keep;
        kit::RestoringBothFramebuffers fb(fbo(1));
        glViewport(0, 0, 4, 4);
    }
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[0] * 1000 + vp[1] * 100 + vp[2] * 10 + vp[3], 1234) << "restoring: the viewport before";
    EXPECT_EQ(binding(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(fbo(0))) << "restoring: the framebuffer before";
    glUseProgram(0);
    before.release();
    inside.release();
}

}  // namespace
