// The pass timer on the test context: a line of eight averages every 30 frames, nothing at all when it
// is off, and no query name used on a context that did not make it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pipeline/diagnostics/PassTimer.h"
#include "host/GLCensus.h"
#include "host/GLContext.h"
#include "pipeline/groundwork/RenderTarget.h"
#include "tests/gl/PipelineSupport.h"

namespace {

// Everything written to a temporary file, as lines.
std::vector<std::string> linesOf(std::FILE* f) {
    std::vector<std::string> lines;
    std::fflush(f);
    std::rewind(f);
    char buf[512];
    while (std::fgets(buf, sizeof buf, f)) lines.emplace_back(buf);
    std::fseek(f, 0, SEEK_END);
    return lines;
}

// One frame: all eight segments, GPU work in "main" only (framebuffer blits, which the software
// renderer cannot skip or merge), then the report.
void timedFrame(diagnostics::PassTimer& timer, const pipeline::RenderTarget& from, const pipeline::RenderTarget& to) {
    for (int k = 0; k < diagnostics::kSegmentCount; ++k) {
        timer.open(k);
        if (k != 5) continue;
        GLint prevDraw = 0, prevRead = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prevDraw);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from.framebuffer());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.framebuffer());
        for (int i = 0; i < 4; ++i)
            glBlitFramebuffer(0, 0, from.width(), from.height(), i, 0, to.width() - i, to.height(), GL_COLOR_BUFFER_BIT,
                              GL_LINEAR);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(prevDraw));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(prevRead));
    }
    timer.report();
}

TEST(PassTimer, LineEveryThirtyFrames) {
    REQUIRE_PIPELINE_GL();
    pipeline::RenderTarget from, to;
    ASSERT_TRUE(from.create(512, 512, GL_RGBA16F) && to.create(512, 512, GL_RGBA16F));
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    diagnostics::PassTimer timer(true, out);
    for (int frame = 1; frame <= 60; ++frame) {
        timedFrame(timer, from, to);
        const size_t expected = frame < 30 ? 0 : frame < 60 ? 1 : 2;
        ASSERT_EQ(linesOf(out).size(), expected) << "after frame " << frame;
    }
    EXPECT_TRUE(timer.queriesMade());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    if (const char* show = std::getenv("ZI_SHOW_PASS_TIMES"); show)
        for (const std::string& line : linesOf(out)) std::printf("%s", line.c_str());
    for (const std::string& line : linesOf(out)) {
        double v[8];
        char tail[2];
        ASSERT_EQ(std::sscanf(line.c_str(),
                              "passes ms: stab %lf fields %lf hist %lf pre %lf state %lf main %lf blit %lf debris %lf%1s",
                              &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], tail),
                  8)
            << line;
        EXPECT_EQ(line.back(), '\n');
        // Every value with exactly three decimals.
        for (size_t pos = line.find('.'); pos != std::string::npos; pos = line.find('.', pos + 1))
            EXPECT_TRUE(line.size() > pos + 4 && std::isdigit(line[pos + 3]) && !std::isdigit(line[pos + 4])) << line;
        for (int k = 0; k < 8; ++k) EXPECT_GE(v[k], 0.0);
        EXPECT_GT(v[5], 0.0) << "the segment with the work: " << line;
        for (int k : {0, 1, 2, 3, 4, 6, 7}) EXPECT_LT(v[k], v[5]) << "empty segment " << k << ": " << line;
    }
    std::fclose(out);
    from.release();
    to.release();
}

TEST(PassTimer, OffMakesNoQueryAndPrintsNothing) {
    REQUIRE_PIPELINE_GL();
    pipeline::RenderTarget from, to;
    ASSERT_TRUE(from.create(64, 64, GL_RGBA8) && to.create(64, 64, GL_RGBA8));
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    const host::GLCensus before = host::GLCensus::take();
    diagnostics::PassTimer timer(false, out);
    for (int frame = 0; frame < 60; ++frame) timedFrame(timer, from, to);
    EXPECT_EQ(host::GLCensus::take(), before);
    EXPECT_FALSE(timer.queriesMade());
    EXPECT_EQ(timer.frameCount(), 0);
    EXPECT_TRUE(linesOf(out).empty());
    std::fclose(out);
    from.release();
    to.release();
}

// The queries live on the context of the first timed frame; frames on a context that does not share
// objects with it are neither timed nor counted, and leave no GL error there.
TEST(PassTimer, FramesOnAnotherContextAreNotTimed) {
    REQUIRE_PIPELINE_GL();
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    diagnostics::PassTimer timer(true, out);
    const auto emptyFrame = [&] {
        for (int k = 0; k < diagnostics::kSegmentCount; ++k) timer.open(k);
        timer.report();
    };
    emptyFrame();
    ASSERT_EQ(timer.frameCount(), 1);
    {
        host::GLContext other;
        ASSERT_TRUE(other.create(4, 1));
        const host::GLCensus before = host::GLCensus::take();
        for (int i = 0; i < 40; ++i) emptyFrame();
        EXPECT_EQ(timer.frameCount(), 1);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        EXPECT_EQ(host::GLCensus::take(), before) << "no query made or begun on the other context";
    }
    ASSERT_TRUE(testgl::ensureContext());
    for (int i = 0; i < 29; ++i) emptyFrame();
    EXPECT_EQ(timer.frameCount(), 30);
    EXPECT_EQ(linesOf(out).size(), 1u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    std::fclose(out);
}

// A context handle names a context only while it lives: the first context goes away and a second one
// gets the same handle. The queries go with the last instance on the first context, so the second makes
// its own instead of being handed names it never made.
uintptr_t sameHandle() { return 0x5eed; }

TEST(PassTimer, ContextHandleReusedAfterTheFirstContextWent) {
    REQUIRE_PIPELINE_GL();
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    diagnostics::PassTimer timer(true, out, &sameHandle);
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            for (int k = 0; k < diagnostics::kSegmentCount; ++k) timer.open(k);
            timer.report();
        }
    };
    {
        host::GLContext first;
        ASSERT_TRUE(first.create(4, 1));
        const host::GLCensus empty = host::GLCensus::take();
        timer.attach();  // two instances on the first context
        timer.attach();
        frames(10);
        EXPECT_TRUE(timer.queriesMade());
        timer.detach();
        frames(5);
        EXPECT_TRUE(timer.queriesMade()) << "one instance still renders there";
        timer.detach();
        EXPECT_FALSE(timer.queriesMade());
        EXPECT_EQ(host::GLCensus::take(), empty) << "the queries are deleted on their own context";
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    {
        host::GLContext second;
        ASSERT_TRUE(second.create(4, 1));
        timer.attach();
        frames(15);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "no name of the first context used here";
        EXPECT_EQ(timer.frameCount(), 30);
        EXPECT_EQ(linesOf(out).size(), 1u);
        timer.detach();
    }
    ASSERT_TRUE(testgl::ensureContext());
    std::fclose(out);
}

// A host that times our whole call holds the elapsed-time slot: the frame is left untimed, without error.
TEST(PassTimer, HostQueryActive) {
    REQUIRE_PIPELINE_GL();
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    diagnostics::PassTimer timer(true, out);
    GLuint hostQuery = 0;
    glGenQueries(1, &hostQuery);
    glBeginQuery(GL_TIME_ELAPSED, hostQuery);
    for (int k = 0; k < diagnostics::kSegmentCount; ++k) timer.open(k);
    timer.report();
    GLint active = 0;
    glGetQueryiv(GL_TIME_ELAPSED, GL_CURRENT_QUERY, &active);
    EXPECT_EQ(static_cast<GLuint>(active), hostQuery) << "the host's query is still the active one";
    glEndQuery(GL_TIME_ELAPSED);
    glDeleteQueries(1, &hostQuery);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(timer.frameCount(), 0);
    std::fclose(out);
}

}  // namespace
