// The kit's `resolution` uniform is never 0: a host that instantiates with a 0 x 0 viewport and never
// resizes would otherwise have every shader that divides by it (the wrapper's inertia taps, ASPECT, PX)
// divide 0 by 0.
#include <gtest/gtest.h>

#include "tests/gl/PipelineSupport.h"

namespace {

TEST(KitResolution, ZeroViewportRecordGivesAtLeastOnePixel) {
    REQUIRE_PIPELINE_GL();
    host::HostFramebuffer fb;
    ASSERT_TRUE(fb.create(64, 48));
    host::InputTexture input;
    ASSERT_TRUE(input.create(host::Picture::filled(64, 48, 0, 200, 0, 255)));
    struct Case {
        kit::ViewportStruct record;
        int w, h;  // the resolution the effect pass sees
    };
    for (const Case c : {Case{{0, 0, 0, 0}, 1, 1}, Case{{0, 0, 0, 30}, 1, 30}, Case{{0, 0, 40, 0}, 40, 1}}) {
        testpipe::ProbeFx fx;
        ASSERT_TRUE(fx.set("Render_Scale", 1.0f));  // "Full": the kit's resolution stays
        ASSERT_TRUE(fx.initGL(c.record));
        ASSERT_TRUE(testpipe::processFrame(fx, &input, fb, {0, 0, 64, 48}));
        const std::vector<uint8_t> px = fb.readRGBA8();
        const uint8_t* centre = &px[(24 * 64 + 32) * 4];
        EXPECT_EQ(centre[0], c.w) << "resolution.x for a " << c.record.width << " x " << c.record.height << " record";
        EXPECT_EQ(centre[1], c.h) << "resolution.y";
        fx.deInitGL();
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
