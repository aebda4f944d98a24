// A steady frame makes no GL object and allocates no heap memory. Allocations are counted on this
// thread only (the GL driver's worker threads are not ours), by replacing the global operator new.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "pipeline/groundwork/CreationCount.h"
#include "tests/fixtures/testfx/MemoryFx.h"
#include "tests/gl/PipelineSupport.h"

namespace {
// Being thread_local, the flag and the counter belong only to the thread running the test. The GL
// driver's threads see their own copies, whose flag stays false.
thread_local bool counting = false;
thread_local long allocations = 0;
}  // namespace

// Replaces the global operator new and counts every call while counting is on. A zero size is
// raised to 1 byte so malloc has a real block to return; if malloc fails, bad_alloc is thrown.
void* operator new(std::size_t n) {
    if (counting) ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (counting) ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The nothrow forms count in the same way but return null on failure instead of throwing.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (counting) ++allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    if (counting) ++allocations;
    return std::malloc(n ? n : 1);
}
// Every replaced new gets its memory from malloc, so every delete form releases it with free; the
// sized forms ignore the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Each configuration first runs three frames so that any target creation or resizing happens
// before the measured frame. Counting is switched on only around the one processFrame call, so
// gtest's own allocations in the EXPECT lines are not counted.
TEST(PipelineSteadyFrame, CreatesNoGLObjectAndAllocatesNothing) {
    REQUIRE_PIPELINE_GL();
    host::HostFramebuffer fb;
    ASSERT_TRUE(fb.create(160, 90));
    const kit::ViewportStruct vp{0, 0, 160, 90};
    host::InputTexture input;
    ASSERT_TRUE(input.create(host::Picture::filled(160, 90, 40, 90, 140, 200)));

    testpipe::ProbeFx fx;  // "Person": the stab pass runs too
    ASSERT_TRUE(fx.initGL(vp));
    struct Case {
        const char* what;
        float renderScale, scope;
        float material = 0.0f;
    };
    for (const Case c : {Case{"full scale", 1.0f, 1.0f}, Case{"50 %, output copy", 3.0f, 1.0f},
                         Case{"whole frame, no stab pass", 2.0f, 0.0f}, Case{"debris, 50 %", 3.0f, 1.0f, 11.0f},
                         Case{"debris, full scale", 1.0f, 1.0f, 4.0f}}) {
        ASSERT_TRUE(fx.set("Render_Scale", c.renderScale));
        ASSERT_TRUE(fx.set("Scope", c.scope));
        ASSERT_TRUE(fx.set("Material", c.material));
        ASSERT_TRUE(fx.set("Debris", 1.0f));
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(testpipe::processFrame(fx, &input, fb, vp));  // settle

        const uint64_t created = pipeline::glCreations();
        // The counter is reset for each case, so a later case cannot inherit earlier counts.
        allocations = 0;
        counting = true;
        const bool ok = testpipe::processFrame(fx, &input, fb, vp);
        counting = false;
        EXPECT_TRUE(ok) << c.what;
        EXPECT_EQ(pipeline::glCreations(), created) << c.what;
        EXPECT_EQ(allocations, 0) << c.what;
    }
    fx.deInitGL();
}

TEST(PipelineSteadyFrame, EffectMemoryCreatesNoGLObjectAndAllocatesNothing) {
    REQUIRE_PIPELINE_GL();
    host::HostFramebuffer fb;
    ASSERT_TRUE(fb.create(96, 54));
    const kit::ViewportStruct vp{0, 0, 96, 54};
    host::InputTexture input;
    ASSERT_TRUE(input.create(host::Picture::filled(96, 54, 40, 90, 140, 255)));

    // Host time starts at 5.0 and advances 1/60 per frame.
    testfx::MemoryFx fx;  // echo history, pre pass and three state passes
    ASSERT_TRUE(fx.initGL(vp));
    double t = 5.0;
    for (int i = 0; i < 3; ++i, t += 1.0 / 60.0) {
        fx.setHostTime(t);
        ASSERT_TRUE(testpipe::processFrame(fx, &input, fb, vp));  // settle
    }
    // Twelve frames at 60 per second take in echo captures (every 0.1 s) as well as frames without one.
    const uint64_t created = pipeline::glCreations();
    // Twelve frames span 0.2 s, so with captures every 0.1 s at least one falls inside the counted
    // frames. lastCapture must move past this value to prove that one happened.
    const double captureBefore = fx.frameSequence().memory().echo().schedule().lastCapture();
    allocations = 0;
    bool ok = true;
    for (int i = 0; i < 12; ++i, t += 1.0 / 60.0) {
        fx.setHostTime(t);
        counting = true;
        // processFrame comes first in the && expression, so it still runs after an earlier failure
        // and every counted frame takes part.
        ok = testpipe::processFrame(fx, &input, fb, vp) && ok;
        counting = false;
    }
    EXPECT_TRUE(ok);
    EXPECT_GT(fx.frameSequence().memory().echo().schedule().lastCapture(), captureBefore)
        << "a capture happened in the counted frames";
    EXPECT_EQ(pipeline::glCreations(), created);
    EXPECT_EQ(allocations, 0);
    fx.deInitGL();
}

}  // namespace
