// Render targets and the shared target pool.
#include <gtest/gtest.h>

#include "host/GLContext.h"
#include "pipeline/groundwork/SharedTargetPool.h"
#include "tests/gl/PipelineSupport.h"

namespace {

using pipeline::RenderTarget;

GLint texParam(GLuint texture, GLenum name) {
    GLint prev = 0, v = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &prev);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameteriv(GL_TEXTURE_2D, name, &v);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(prev));
    return v;
}

GLint internalFormat(GLuint texture) {
    GLint prev = 0, v = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &prev);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &v);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(prev));
    return v;
}

// Bindings a host may have in force while a target is made: they must all come back.
struct HostBindings {
    GLuint drawFbo = 0, readFbo = 0, texture = 0, unpack = 0;
    HostBindings() {
        glGenFramebuffers(1, &drawFbo);
        glGenFramebuffers(1, &readFbo);
        glGenTextures(1, &texture);
        glGenBuffers(1, &unpack);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFbo);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo);
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, texture);
        // A small unpack buffer: a null upload would read past its end if it stayed bound.
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, unpack);
        glBufferData(GL_PIXEL_UNPACK_BUFFER, 16, nullptr, GL_STREAM_DRAW);
    }
    void expectUnchanged() const {
        GLint v = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &v);
        EXPECT_EQ(v, static_cast<GLint>(drawFbo));
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &v);
        EXPECT_EQ(v, static_cast<GLint>(readFbo));
        glGetIntegerv(GL_ACTIVE_TEXTURE, &v);
        EXPECT_EQ(v, GL_TEXTURE3);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &v);
        EXPECT_EQ(v, static_cast<GLint>(texture));
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &v);
        EXPECT_EQ(v, static_cast<GLint>(unpack));
    }
    ~HostBindings() {
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteBuffers(1, &unpack);
        glDeleteTextures(1, &texture);
        glDeleteFramebuffers(1, &readFbo);
        glDeleteFramebuffers(1, &drawFbo);
    }
};

TEST(RenderTarget, CreatesEachFormatCompleteAndRestoresTheBindings) {
    REQUIRE_PIPELINE_GL();
    for (GLenum format : {GLenum(GL_RGBA8), GLenum(GL_RGBA16F), GLenum(GL_RGBA32F)}) {
        RenderTarget t;
        {
            HostBindings host;
            ASSERT_TRUE(t.create(37, 11, format)) << format;
            host.expectUnchanged();
        }
        EXPECT_TRUE(t.exists());
        EXPECT_EQ(t.width(), 37);
        EXPECT_EQ(t.height(), 11);
        EXPECT_EQ(t.format(), format);
        EXPECT_EQ(internalFormat(t.texture()), static_cast<GLint>(format));
        EXPECT_EQ(texParam(t.texture(), GL_TEXTURE_MIN_FILTER), GL_LINEAR);
        EXPECT_EQ(texParam(t.texture(), GL_TEXTURE_MAG_FILTER), GL_LINEAR);
        EXPECT_EQ(texParam(t.texture(), GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
        EXPECT_EQ(texParam(t.texture(), GL_TEXTURE_WRAP_T), GL_CLAMP_TO_EDGE);
        EXPECT_EQ(texParam(t.texture(), GL_TEXTURE_MAX_LEVEL), 0);

        // Clearing and reading back goes through the framebuffer it owns.
        pipeline::clearToZero(t);
        for (const testpipe::Vec4& v : testpipe::readBack(t)) EXPECT_EQ(v, (testpipe::Vec4{0, 0, 0, 0}));

        const GLuint fbo = t.framebuffer(), tex = t.texture();
        t.release();
        EXPECT_FALSE(t.exists());
        EXPECT_EQ(t.width(), 0);
        EXPECT_EQ(glIsFramebuffer(fbo), GL_FALSE);
        EXPECT_EQ(glIsTexture(tex), GL_FALSE);
        t.release();  // an empty record releases nothing
    }
}

TEST(RenderTarget, CreatingIntoAHeldRecordFailsAndChangesNothing) {
    REQUIRE_PIPELINE_GL();
    RenderTarget t;
    ASSERT_TRUE(t.create(8, 8, GL_RGBA16F));
    const GLuint fbo = t.framebuffer(), tex = t.texture();
    EXPECT_FALSE(t.create(16, 4, GL_RGBA8));
    EXPECT_EQ(t.framebuffer(), fbo);
    EXPECT_EQ(t.texture(), tex);
    EXPECT_EQ(t.width(), 8);
    EXPECT_EQ(t.format(), GLenum(GL_RGBA16F));
    t.release();
}

TEST(RenderTarget, ImpossibleSizesFailCleanly) {
    REQUIRE_PIPELINE_GL();
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    struct Case {
        int w, h;
    };
    while (glGetError() != GL_NO_ERROR) {
    }
    for (const Case c : {Case{0, 8}, Case{8, -3}, Case{maxSize * 2, 1}, Case{1, maxSize + 1}}) {
        HostBindings host;
        RenderTarget t;
        EXPECT_FALSE(t.create(c.w, c.h, GL_RGBA8)) << c.w << " x " << c.h;
        EXPECT_FALSE(t.exists());
        EXPECT_EQ(t.texture(), 0u);
        EXPECT_EQ(t.width(), 0);
        host.expectUnchanged();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "no GL error left for the host";
    }
}

// The pool: slots of instances on one context share entries by size.
TEST(SharedTargetPool, SlotsShareEntriesBySizeAndFreeThemWithTheLastReference) {
    REQUIRE_PIPELINE_GL();
    const size_t before = pipeline::sharedPoolSize();
    pipeline::PoolSlot scaledA, debrisA, scaledB;

    // Two slots of one instance at one size: one entry held twice.
    ASSERT_TRUE(pipeline::acquireShared(scaledA, 64, 36));
    ASSERT_TRUE(pipeline::acquireShared(debrisA, 64, 36));
    EXPECT_EQ(scaledA.entry(), debrisA.entry());
    EXPECT_EQ(scaledA.entry()->references, 2);
    EXPECT_EQ(scaledA.target()->format(), GLenum(GL_RGBA8));
    EXPECT_EQ(pipeline::sharedPoolSize(), before + 1);
    // Asking again for what the slot holds changes nothing.
    ASSERT_TRUE(pipeline::acquireShared(scaledA, 64, 36));
    EXPECT_EQ(scaledA.entry()->references, 2);

    // A second instance at another size gets its own entry.
    ASSERT_TRUE(pipeline::acquireShared(scaledB, 32, 18));
    EXPECT_NE(scaledB.entry(), scaledA.entry());
    EXPECT_EQ(pipeline::sharedPoolSize(), before + 2);
    const GLuint oldTexture = scaledB.target()->texture();

    // Resized onto the first instance's size, it moves there and its old entry goes.
    ASSERT_TRUE(pipeline::acquireShared(scaledB, 64, 36));
    EXPECT_EQ(scaledB.entry(), scaledA.entry());
    EXPECT_EQ(scaledA.entry()->references, 3);
    EXPECT_EQ(pipeline::sharedPoolSize(), before + 1);
    EXPECT_EQ(glIsTexture(oldTexture), GL_FALSE);

    // Releasing keeps the target while any slot holds it.
    const GLuint shared = scaledA.target()->texture();
    pipeline::releaseShared(scaledA);
    pipeline::releaseShared(debrisA);
    EXPECT_TRUE(scaledA.empty());
    EXPECT_EQ(scaledB.entry()->references, 1);
    EXPECT_EQ(glIsTexture(shared), GL_TRUE);
    pipeline::releaseShared(scaledB);
    EXPECT_EQ(glIsTexture(shared), GL_FALSE);
    EXPECT_EQ(pipeline::sharedPoolSize(), before);
    pipeline::releaseShared(scaledB);  // an empty slot releases nothing
}

TEST(SharedTargetPool, TwoContextsNeverShare) {
    REQUIRE_PIPELINE_GL();
    const size_t before = pipeline::sharedPoolSize();
    pipeline::PoolSlot first, second;
    ASSERT_TRUE(pipeline::acquireShared(first, 48, 48));
    const GLuint firstTexture = first.target()->texture();

    host::GLContext other;
    ASSERT_TRUE(other.create(4, 1));
    // An object of the other context that carries the same name as the first context's texture.
    std::vector<GLuint> names;
    GLuint victim = 0;
    while (names.size() < 4096 && victim == 0) {
        GLuint n = 0;
        glGenTextures(1, &n);
        glBindTexture(GL_TEXTURE_2D, n);
        names.push_back(n);
        if (n == firstTexture) victim = n;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    ASSERT_NE(victim, 0u) << "texture names are not handed out in sequence here";

    ASSERT_TRUE(pipeline::acquireShared(second, 48, 48));
    EXPECT_NE(second.entry(), first.entry());
    EXPECT_NE(second.entry()->context, first.entry()->context);
    EXPECT_EQ(pipeline::sharedPoolSize(), before + 2);

    // The first context's slot asked for again on the other context moves to the other's entry; the
    // first context's names are not deleted in this one.
    ASSERT_TRUE(pipeline::acquireShared(first, 48, 48));
    EXPECT_EQ(first.entry(), second.entry());
    EXPECT_EQ(glIsTexture(victim), GL_TRUE);
    pipeline::releaseShared(first);
    pipeline::releaseShared(second);
    EXPECT_EQ(pipeline::sharedPoolSize(), before);
    glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
    other.destroy();

    // Left alive on its own context: a leak the pool prefers over deleting another context's objects.
    ASSERT_TRUE(testgl::ensureContext());
    EXPECT_EQ(glIsTexture(firstTexture), GL_TRUE);
    glDeleteTextures(1, &firstTexture);
}

}  // namespace
