// Relief and 3D conversion on the GPU, at the points where the results are known exactly, and the key
// light of make3DPM against a CPU transcription on a flat field.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/gl/ShaderHarness.h"

namespace {

using testgl::Case;
using testgl::FloatTexture;
using testgl::ShaderHarness;
using testgl::Vec4;

// Binds a uniform mask field, a physics field with body velocity (vx, vy) and an input texture.
struct Fields {
    Fields(Vec4 field, float vx = 0, float vy = 0, Vec4 input = {0.3f, 0.2f, 0.1f, 1.0f})
        : mask(1, 1, {field}), phys(1, 1, {Vec4{vx, vy, 0, 0}}), src(1, 1, {input}) {}
    void bind(ShaderHarness& h) const {
        h.bindTexture("inputTexture", 0, src.id());
        h.bindTexture("maskField", 1, mask.id());
        h.bindTexture("physField", 5, phys.id());
        h.set("time", 3.5f);
    }
    FloatTexture mask, phys, src;
};

TEST(ShaderLibRelief, Vol3DKeepsAFlatFullField) {
    ZI_REQUIRE_GL();
    const Fields flat({1, 1, 1, 0.5f});
    const std::vector<Case> cases = {
        {"vol3D(vec3(0.2, 0.5, 0.9), vec2(0.5), 0.5)", {0.2f, 0.5f, 0.9f, 0}, 1e-6f},
        {"vol3D(vec3(0.2, 0.5, 0.9), vec2(0.3, 0.7), 1.0)", {0.2f, 0.5f, 0.9f, 0}, 1e-6f},
        {"vol3D(vec3(1.0, 0.0, 0.4), vec2(0.5), 2.0)", {1.0f, 0.0f, 0.4f, 0}, 1e-6f},
        {"vol3DPM(vec4(0.1, 0.2, 0.3, 0.5), vec2(0.5), 1.0)", {0.1f, 0.2f, 0.3f, 0.5f}, 1e-6f},
        {"vol3DPM(vec4(0.4, 0.2, 0.3, 0.0), vec2(0.5), 1.0)", {0, 0, 0, 0}},
    };
    ShaderHarness h;
    testgl::expectCases(h, cases, "", [&](ShaderHarness& s) { flat.bind(s); });
}

// At or below 0.001 vol3D returns col without reading the field: a NaN field would otherwise show.
TEST(ShaderLibRelief, Vol3DOffDoesNotSample) {
    ZI_REQUIRE_GL();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Fields poisoned({nan, nan, nan, nan});
    const std::vector<Case> cases = {
        {"vol3D(vec3(0.2, 0.5, 0.9), vec2(0.5), 0.001)", {0.2f, 0.5f, 0.9f, 0}, 0.0f},
        {"vol3D(vec3(0.2, 0.5, 0.9), vec2(0.5), -1.0)", {0.2f, 0.5f, 0.9f, 0}, 0.0f},
    };
    ShaderHarness h;
    testgl::expectCases(h, cases, "", [&](ShaderHarness& s) { poisoned.bind(s); });
}

// CPU transcription of rimTube3 on a flat field at the tube's centre line with lumpy 0: N = (0, 0, 1).
Vec4 tubeAtCentre(const float c0[3], const float c1[3], const float hi[3], float gloss) {
    const float len = std::sqrt(0.4f * 0.4f + 0.6f * 0.6f + 0.7f * 0.7f);
    const float df = 0.7f / len;
    const float sp = std::pow(df, 20.0f + 60.0f * gloss);  // reflect(-Ld, N).z = Ld.z
    Vec4 r{0, 0, 0, 1};
    for (int k = 0; k < 3; ++k) r[k] = (c0[k] + (c1[k] - c0[k]) * df) * (0.45f + 0.7f * df) + hi[k] * sp * (0.4f + gloss);
    return r;
}

TEST(ShaderLibRelief, RimTube) {
    ZI_REQUIRE_GL();
    const float c0[3] = {0.1f, 0.0f, 0.2f}, c1[3] = {0.9f, 0.5f, 0.1f}, hi[3] = {1, 1, 1};
    const std::string colours = "vec3(0.1, 0.0, 0.2), vec3(0.9, 0.5, 0.1), vec3(1.0)";
    const std::vector<Case> cases = {
        {"rimTube3(vec2(0.5), 0.0, " + colours + ", 0.9, 0.0, 0.0)", {0, 0, 0, 0}, 0.0f},
        {"rimTube3(vec2(0.5), 1.0, " + colours + ", 0.9, 0.0, 0.0)", tubeAtCentre(c0, c1, hi, 0.9f), 1e-4f},
        // Far from the centre level: |b - cb| >= hw, nothing is drawn.
        {"rimTube3(vec2(0.5), 1.0, " + colours + ", 0.9, 2.0, 0.0)", {0, 0, 0, 0}, 0.0f},
    };
    // b = 0.5 everywhere: the centre level of inset 0 (0.5), 0.4 away from that of inset 2 (0.9).
    const Fields mid({0.5f, 0.5f, 0.5f, 0.5f});
    ShaderHarness h;
    testgl::expectCases(h, cases, "", [&](ShaderHarness& s) { mid.bind(s); });
}

// make3DPM on a flat full field with relief 1, no edge, no shadow: lit, tone-mapped and saturated colour,
// with the warm key light tilted against the body velocity.
Vec4 make3DFlat(const Vec4& fx, float vx, float vy) {
    auto norm = [](float x, float y, float z, float out[3]) {
        const float l = std::sqrt(x * x + y * y + z * z);
        out[0] = x / l, out[1] = y / l, out[2] = z / l;
    };
    float Lk[3], Lr[3], Lf[3], Hk[3];
    const float bx = vx * 1.6f, by = vy * 1.6f;
    norm(-0.45f - bx * 0.5f, 0.62f - by * 0.5f, 0.62f, Lk);
    norm(0.75f, 0.25f, -0.35f, Lr);
    norm(0.5f, -0.3f, 0.8f, Lf);
    norm(Lk[0], Lk[1], Lk[2] + 1.0f, Hk);
    const float dk = std::max(Lk[2], 0.0f), df = std::max(Lf[2], 0.0f);
    const float coat = std::pow(Hk[2], 110.0f), broad = std::pow(Hk[2], 14.0f);
    const float key[3] = {1.0f, 0.96f, 0.9f}, fill[3] = {0.75f, 0.85f, 1.0f}, spec[3] = {1.0f, 0.97f, 0.92f};
    float lit[3];
    for (int k = 0; k < 3; ++k) {
        const float c = fx[k] / fx[3];
        // N = (0, 0, 1): fres = 0, ao = 1.
        lit[k] = c * (key[k] * dk + fill[k] * df * 0.28f + 0.4f) + spec[k] * (coat * 0.95f + broad * 0.18f);
        lit[k] = 1.0f - std::exp(-lit[k] * 1.7f);
    }
    const float L = lit[0] * 0.299f + lit[1] * 0.587f + lit[2] * 0.114f;
    Vec4 r{0, 0, 0, fx[3]};
    for (int k = 0; k < 3; ++k) r[k] = (L + (lit[k] - L) * 1.18f) * fx[3];
    return r;
}

TEST(ShaderLibRelief, Make3DKeyLightFollowsBodyVelocity) {
    ZI_REQUIRE_GL();
    const Vec4 fx = {0.32f, 0.24f, 0.16f, 0.8f};
    const std::string call = "make3DPM(vec4(0.32, 0.24, 0.16, 0.8), vec2(0.5), 1.0, 0.0, 0.0)";
    const Fields still({1, 1, 1, 0.5f}), moving({1, 1, 1, 0.5f}, 0.3f, -0.2f);
    ShaderHarness h;
    testgl::expectCases(h, {{call, make3DFlat(fx, 0, 0), 2e-5f}}, "", [&](ShaderHarness& s) { still.bind(s); });

    ShaderHarness m;
    testgl::expectCases(m, {{call, make3DFlat(fx, 0.3f, -0.2f), 2e-5f}}, "",
                        [&](ShaderHarness& s) { moving.bind(s); });
    const Vec4 a = make3DFlat(fx, 0, 0), b = make3DFlat(fx, 0.3f, -0.2f);
    EXPECT_GT(std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]), 1e-3f);
}

TEST(ShaderLibRelief, Make3DWithZeroAmounts) {
    ZI_REQUIRE_GL();
    // A sloped field (linear filtering over a 2 x 2 texture) and a moving body: nothing may show through
    // when relief, edge and shadow are 0.
    FloatTexture mask(2, 2, {Vec4{0, 0.2f, 0.1f, 0.3f}, Vec4{1, 0.8f, 0.9f, 0.6f}, Vec4{0.5f, 0.4f, 0.6f, 0.1f},
                             Vec4{1, 1, 1, 0.9f}},
                      true);
    FloatTexture phys(1, 1, {Vec4{0.4f, 0.1f, 0.01f, 0.0f}});
    FloatTexture src(1, 1, {Vec4{0.5f, 0.4f, 0.3f, 1.0f}});
    const std::vector<Case> cases = {
        {"make3DPM(vec4(0.2, 0.3, 0.1, 0.5), vec2(0.4, 0.6), 0.0, 0.0, 0.0)", {0.2f, 0.3f, 0.1f, 0.5f}, 1e-6f},
        {"make3DPM(vec4(0.9, 0.9, 0.9, 1.0), vec2(0.7, 0.2), 0.0, 0.0, 0.0)", {0.9f, 0.9f, 0.9f, 1.0f}, 1e-6f},
        {"make3DPM(vec4(0.3, 0.2, 0.1, 5e-5), vec2(0.4, 0.6), 0.0, 0.0, 0.0)", {0, 0, 0, 5e-5f}, 0.0f},
        {"make3DPM(vec4(0.0), vec2(0.4, 0.6), 0.0, 0.0, 0.0)", {0, 0, 0, 0}, 0.0f},
    };
    ShaderHarness h;
    testgl::expectCases(h, cases, "", [&](ShaderHarness& s) {
        s.bindTexture("inputTexture", 0, src.id());
        s.bindTexture("maskField", 1, mask.id());
        s.bindTexture("physField", 5, phys.id());
    });
}

// With the figure everywhere (b = 1) a transparent pixel gets both shadows: 0.55 + 0.35, capped at 0.9.
TEST(ShaderLibRelief, Make3DShadowUnderTransparentPixels) {
    ZI_REQUIRE_GL();
    const Fields full({1, 1, 1, 0.5f});
    const std::vector<Case> cases = {
        {"make3DPM(vec4(0.0), vec2(0.5), 0.0, 0.0, 1.0)", {0, 0, 0, 0.9f}, 1e-6f},
        {"make3DPM(vec4(0.0), vec2(0.5), 0.0, 0.0, 0.5)", {0, 0, 0, 0.45f}, 1e-6f},
    };
    ShaderHarness h;
    testgl::expectCases(h, cases, "", [&](ShaderHarness& s) { full.bind(s); });
}

}  // namespace
