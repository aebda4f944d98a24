// The inertia filter and the wrapper's use of the displacement: the filtered field equals the nine taps the
// effect program otherwise takes per pixel, and the wrapper's dead zone, ramp and length limit.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "framework/ShaderAssembly.h"
#include "kit/FrameBindings.h"
#include "pipeline/fields/InertiaFilter.h"
#include "tests/gl/MotionSupport.h"

namespace {

using pipeline::InertiaFilter;
using pipeline::RenderTarget;
using testgl::FloatTexture;
using testgl::ShaderHarness;
using testmotion::Vec4;

// An effect that shows how far the wrapper moved its coordinate: (undisplaced - displaced) uv times 10
// around 0.5 in rg, valid premultiplied colour that the wrapper's final guard passes unchanged.
const char* const kCoordinateFx =
    "void main()\n{\n    fragColor = vec4(vec2(0.5) + (fxUV0 - i_uv) / maxUV * 10.0, 0.0, 1.0);\n}\n";

float shiftOf(const Vec4& p, int axis) { return (p[static_cast<size_t>(axis)] - 0.5f) / 10.0f; }

std::string wrappedCoordinateFx() {
    framework::AssemblySwitches s;
    s.genericInertia = true;
    return framework::assembleSources(kCoordinateFx, s).full;
}

TEST(InertiaFilter, TakesTheSameNineTapsAsTheEffectProgram) {
    REQUIRE_PIPELINE_GL();
    // A field grid of 48 x 27 under a 16:9 output drawn at the same size, so every output pixel sits on a
    // field texel. Displacements between 0.006 and 0.014 uv per axis: inside the wrapper's linear range.
    const int w = 48, h = 27;
    std::vector<Vec4> phys;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            phys.push_back({0, 0, 0.01f + 0.004f * std::sin(1.1f * x + 0.7f * y), 0.01f + 0.004f * std::cos(0.9f * y - 0.8f * x)});
    FloatTexture physField(w, h, phys, true);

    InertiaFilter filter;
    ASSERT_TRUE(filter.compile());
    RenderTarget inertia;
    ASSERT_TRUE(inertia.create(w, h, GL_RGBA16F));
    kit::FrameBindings bindings(kit::boundDrawFramebuffer());
    filter.run(bindings, testpipe::quad(), inertia, physField.id(), pipeline::inertiaAspect(1920, 1080));
    const std::vector<Vec4> filtered = testpipe::readBack(inertia);

    ShaderHarness fx;
    ASSERT_TRUE(fx.buildRaw(wrappedCoordinateFx())) << fx.log();
    fx.bindTexture("physField", 5, physField.id());
    fx.bindTexture("inertiaField", 15, inertia.texture());
    fx.set("resolution", 1920.0f, 1080.0f);
    std::vector<Vec4> displaced[2];
    for (int pre = 0; pre < 2; ++pre) {
        fx.set("fxInertiaPre", static_cast<float>(pre));
        displaced[pre] = fx.run(w, h);
    }
    float largest = 0.0f;
    for (size_t i = 0; i < filtered.size(); ++i) {
        ASSERT_EQ(filtered[i][2], 0.0f);
        ASSERT_EQ(filtered[i][3], 1.0f);
        for (int c = 0; c < 2; ++c) {
            const float perPixel = shiftOf(displaced[0][i], c);  // Dm x Inertia (1)
            const float once = shiftOf(displaced[1][i], c);
            ASSERT_NEAR(once, perPixel, 2e-5f) << "texel " << i << ", axis " << c;
            ASSERT_NEAR(filtered[i][c], perPixel, 2e-5f) << "texel " << i << ", axis " << c;
            largest = std::max(largest, std::fabs(perPixel - phys[i][c + 2]));
        }
    }
    EXPECT_GT(largest, 1e-3f) << "the field was smoothed, not copied";
    inertia.release();
    filter.release();
}

TEST(InertiaFilter, CentreCountsTwiceOnADiscRoundOnScreen) {
    REQUIRE_PIPELINE_GL();
    // One displaced texel in the middle of a square grid under a 2:1 output: it reaches the centre tap
    // of its own texel (weight 2 of 10) and, through the disc, nothing two disc radii away.
    const int n = 101;
    std::vector<Vec4> phys = testpipe::uniformTexels(n, n, {0, 0, 0, 0});
    phys[50 * n + 50] = {0, 0, 1.0f, -0.5f};
    FloatTexture physField(n, n, phys, false);
    InertiaFilter filter;
    ASSERT_TRUE(filter.compile());
    RenderTarget out;
    ASSERT_TRUE(out.create(n, n, GL_RGBA16F));
    kit::FrameBindings bindings(kit::boundDrawFramebuffer());
    filter.run(bindings, testpipe::quad(), out, physField.id(), pipeline::inertiaAspect(200, 100));
    const std::vector<Vec4> f = testpipe::readBack(out);
    EXPECT_NEAR(testpipe::texelAt(f, n, 50, 50)[0], 0.2f, 1e-3f);
    EXPECT_NEAR(testpipe::texelAt(f, n, 50, 50)[1], -0.1f, 1e-3f);
    // Disc of radius 0.04 uv: up to 4 texels vertically, 2 horizontally (aspect 0.5).
    float sum = 0.0f;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float v = testpipe::texelAt(f, n, x, y)[0];
            sum += v;
            if (std::abs(x - 50) > 2 || std::abs(y - 50) > 4) {
                ASSERT_EQ(v, 0.0f) << x << "," << y;
            }
        }
    EXPECT_NEAR(sum, 1.0f, 1e-2f) << "nine taps of weight 10 in all: the displacement is spread, not lost";
    out.release();
    filter.release();
}

TEST(InertiaWrapper, DeadZoneRampAndLengthLimitBeforeTheInertiaFactor) {
    REQUIRE_PIPELINE_GL();
    ShaderHarness fx;
    ASSERT_TRUE(fx.buildRaw(wrappedCoordinateFx())) << fx.log();
    fx.set("fxInertiaPre", 1.0f);
    struct Case {
        const char* what;
        float dx, inertia;
        float shift;  // expected displacement of the coordinate, uv
    };
    const float mid = 0.5f * (0.0015f + 0.005f);
    const Case cases[] = {
        {"below 0.0015 a body at rest does not jitter", 0.0014f, 1.0f, 0.0f},
        {"halfway up the ramp", mid, 1.0f, 0.5f * mid},
        {"from 0.005 in full", 0.005f, 1.0f, 0.005f},
        {"limited to 0.02, then doubled by Inertia 2", 0.05f, 2.0f, 0.04f},
        {"the other way", -0.05f, 2.0f, -0.04f},
    };
    // The harness binds its textures again on every run: they live as long as it does.
    std::vector<std::unique_ptr<FloatTexture>> fields;
    for (const Case& c : cases) {
        fields.push_back(std::make_unique<FloatTexture>(1, 1, std::vector<Vec4>{Vec4{c.dx, 0, 0, 1}}));
        fx.bindTexture("inertiaField", 15, fields.back()->id());
        fx.set("Inertia", c.inertia);
        const Vec4 p = fx.run(4, 4)[5];
        EXPECT_NEAR(shiftOf(p, 0), c.shift, 2e-6f) << c.what;  // the effect reads i_uv - shift
        EXPECT_NEAR(shiftOf(p, 1), 0.0f, 1e-7f) << c.what;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
