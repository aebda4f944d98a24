// The performance log's GPU timing on the test context: timestamps arrive without waiting, a logged line
// carries a real GPU average, and the clean-up deletes every query it made.
#include <gtest/gtest.h>

#include "pipeline/diagnostics/FrameTimestamps.h"
#include "pipeline/diagnostics/PerfLog.h"
#include "host/GLCensus.h"
#include "pipeline/groundwork/RenderTarget.h"
#include "tests/gl/PipelineSupport.h"
#include "tests/unit/PerfLogRig.h"

namespace {

void gpuWork(const pipeline::RenderTarget& target) {
    GLint prev = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prev);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer());
    for (int i = 0; i < 10; ++i) {
        const GLfloat colour[4] = {0.1f * static_cast<float>(i), 0.5f, 0.2f, 1.0f};
        glClearBufferfv(GL_COLOR, 0, colour);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(prev));
}

TEST(FrameTimestamps, SamplesArriveAndReleaseDeletesTheQueries) {
    REQUIRE_PIPELINE_GL();
    pipeline::RenderTarget target;
    ASSERT_TRUE(target.create(128, 128, GL_RGBA8));
    const host::GLCensus before = host::GLCensus::take();
    diagnostics::FrameTimestamps ring;
    diagnostics::PerfStats stats;
    for (int round = 0; round < 2; ++round) {  // made again after a release
        for (int frame = 0; frame < 12; ++frame) {
            ring.start(stats);
            gpuWork(target);
            ring.end();
            EXPECT_LE(ring.pendingCount(), diagnostics::kRingSlots);
        }
        glFinish();
        ring.start(stats);  // everything is available now: all collected
        EXPECT_EQ(ring.pendingCount(), 0) << "every finished frame is read";
        ring.end();
        EXPECT_TRUE(ring.made());
        // While the GPU lags four frames behind, frames go untimed rather than wait.
        EXPECT_GE(stats.gpuSamples, diagnostics::kRingSlots * (round + 1));
        EXPECT_LE(stats.gpuSamples, 12 * (round + 1));
        EXPECT_GT(stats.gpuTotal, 0.0);
        EXPECT_GE(stats.gpuMax, stats.gpuTotal / stats.gpuSamples);
        EXPECT_NE(host::GLCensus::take(), before) << "the ring's queries exist";
        ring.release();
        EXPECT_FALSE(ring.made());
        EXPECT_EQ(ring.pendingCount(), 0);
        EXPECT_EQ(host::GLCensus::take(), before) << "clean-up leaves nothing";
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    target.release();
}

// The whole log with the real timestamp ring: the line's GPU average is a measured one.
TEST(PerfLogGpu, LineCarriesTheGpuTime) {
    REQUIRE_PIPELINE_GL();
    pipeline::RenderTarget target;
    ASSERT_TRUE(target.create(128, 128, GL_RGBA8));
    unittest::TempFolder tmp;
    unittest::FakePerfSystem system;
    system.perf = true;
    system.folders = {tmp.path() + "/"};
    diagnostics::PerfSwitch perfSwitch(system);
    const host::GLCensus before = host::GLCensus::take();
    {
        diagnostics::PerfLog log(perfSwitch);
        for (int frame = 0; frame < 40; ++frame) {
            log.frameStart();
            gpuWork(target);
            log.frameEnd(128, 128, 1.0f);
            system.clock += 0.15;
            if (frame % 4 == 0) glFinish();
        }
        log.release();
    }
    EXPECT_EQ(host::GLCensus::take(), before);
    const std::vector<std::string> lines = unittest::readLines(tmp.path() + "/perf.log");
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0].find("gpu  -1.00"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("  128x128   scale 100%"), std::string::npos) << lines[0];
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    target.release();
}

}  // namespace
