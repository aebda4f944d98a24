// Noise, hashing and colour on the GPU: hashes against a CPU transcription, determinism, value noise at
// lattice points, noise ranges, and the colour helpers.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

#include "tests/gl/ShaderHarness.h"

namespace {

using testgl::Case;
using testgl::ShaderHarness;
using testgl::Vec4;

float fr(float x) { return x - std::floor(x); }

// fract(p x k) with the whole multiples of 4096 taken out of p first: the plain product below 4096.
float hk(float p, float k) {
    const float w = std::trunc(p * (1.0f / 4096.0f));
    return fr(w * fr(4096.0f * k) + (p - w * 4096.0f) * k);
}

float hash11(float p) {
    p = hk(p, 0.1031f);
    p *= p + 33.33f;
    p *= p + p;
    return fr(p);
}
float hash21(float x, float y) {
    float q[3] = {hk(x, 0.1031f), hk(y, 0.1031f), hk(x, 0.1031f)};
    const float d = q[0] * (q[1] + 33.33f) + q[1] * (q[2] + 33.33f) + q[2] * (q[0] + 33.33f);
    for (float& c : q) c += d;
    return fr((q[0] + q[1]) * q[2]);
}
Vec4 hash22(float x, float y) {
    float q[3] = {hk(x, 0.1031f), hk(y, 0.1030f), hk(x, 0.0973f)};
    const float d = q[0] * (q[1] + 33.33f) + q[1] * (q[2] + 33.33f) + q[2] * (q[0] + 33.33f);
    for (float& c : q) c += d;
    return {fr((q[0] + q[1]) * q[2]), fr((q[0] + q[2]) * q[1]), 0, 0};
}
Vec4 hash32(float x, float y) {
    float q[3] = {hk(x, 0.1031f), hk(y, 0.1030f), hk(x, 0.0973f)};
    const float d = q[0] * (q[1] + 33.33f) + q[1] * (q[0] + 33.33f) + q[2] * (q[2] + 33.33f);
    for (float& c : q) c += d;
    return {fr((q[0] + q[1]) * q[2]), fr((q[0] + q[2]) * q[1]), fr((q[1] + q[2]) * q[0]), 0};
}

std::string v2(float x, float y) { return "vec2(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// The GPU may contract or reorder float operations; fract of products near 100 then differs in the last
// bits. A wrong constant or swizzle moves the value by far more.
constexpr float kHashTol = 2e-3f;

TEST(ShaderLibNoise, HashesMatchTheFormulas) {
    ZI_REQUIRE_GL();
    const float pts[][2] = {{0, 0},         {1, 0},     {3, -7},           {12.5f, 0.25f},       {-41, 17},
                            {101, 233},     {0.37f, 0.81f}, {131071, 7},   {7, 406323.5f}, {-98304, 4194303}};
    std::vector<Case> cases;
    for (const auto& p : pts) {
        const std::string a = v2(p[0], p[1]);
        cases.push_back({"hash11(" + std::to_string(p[0]) + ")", {hash11(p[0]), 0, 0, 0}, kHashTol});
        cases.push_back({"hash21(" + a + ")", {hash21(p[0], p[1]), 0, 0, 0}, kHashTol});
        cases.push_back({"hash22(" + a + ")", hash22(p[0], p[1]), kHashTol});
        cases.push_back({"hash32(" + a + ")", hash32(p[0], p[1]), kHashTol});
    }
    ShaderHarness h;
    testgl::expectCases(h, cases);
}

// A counter hashed at any size keeps the variety it has near 0: 4096 consecutive steps of a counter near
// 2^17 (a glitch step at Rate 4, an hour on) and near 2^22 give as many distinct values of each hash as the
// first 4096 steps. Plain float products of such counters keep ten bits or fewer after the point, and at
// most 1024 values.
TEST(ShaderLibNoise, HashesOfLargeCountersKeepTheirVariety) {
    ZI_REQUIRE_GL();
    ShaderHarness h;
    ASSERT_TRUE(h.buildWithLibrary(
        "\nuniform float base;\n"
        "void main() {\n"
        "    float s = base + floor(gl_FragCoord.x) + 64.0 * floor(gl_FragCoord.y);\n"
        "    fragColor = vec4(hash11(s), hash21(vec2(5.0, s)), hash22(vec2(s, 3.0)).y, hash32(vec2(s, 9.0)).z);\n"
        "}\n"))
        << h.log();
    auto distinct = [&](float base) {
        h.set("base", base);
        const std::vector<Vec4> v = h.run(64, 64);
        std::array<size_t, 4> n{};
        for (int c = 0; c < 4; ++c) {
            std::set<float> seen;
            for (const Vec4& x : v) seen.insert(x[c]);
            n[c] = seen.size();
        }
        return n;
    };
    const std::array<size_t, 4> young = distinct(0.0f);
    for (float base : {131072.0f - 4096.0f, 4194304.0f}) {
        const std::array<size_t, 4> old = distinct(base);
        for (int c = 0; c < 4; ++c) {
            EXPECT_GE(young[c], 1500u) << "hash " << c;  // the float hashes collide on some steps even then
            EXPECT_GE(old[c], young[c] * 95 / 100) << "hash " << c << " from " << base;
        }
    }
}

TEST(ShaderLibNoise, DeterministicAcrossPixelsAndFrames) {
    ZI_REQUIRE_GL();
    ShaderHarness h;
    ASSERT_TRUE(h.buildWithLibrary(
        "\nvoid main() {\n"
        "    vec2 p = vec2(3.0, -5.0);\n"
        "    fragColor = vec4(hash11(7.3), hash21(p), hash22(p).y, hash32(p).z) + vec4(vnoise(p * 0.37),\n"
        "        snoise(vec3(p, 1.5)), fbm2(p * 0.21), fbm3(vec3(p, 0.5))) * 16.0;\n"
        "}\n"))
        << h.log();
    h.set("time", 0.0f);
    const std::vector<Vec4> first = h.run(8, 8);
    h.set("time", 12.0f);
    const std::vector<Vec4> second = h.run(8, 8);
    for (size_t i = 0; i < first.size(); ++i)
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(first[i][c], first[0][c]) << "pixel " << i;
            EXPECT_EQ(second[i][c], first[0][c]) << "pixel " << i;
        }
}

TEST(ShaderLibNoise, ValueNoiseAtLatticePointsIsTheHash) {
    ZI_REQUIRE_GL();
    std::vector<Case> cases;
    for (const auto& p : {v2(0, 0), v2(3, -7), v2(-12, 5), v2(250, 99)})
        cases.push_back({"vnoise(" + p + ") - hash21(" + p + ")", {0, 0, 0, 0}, 0.0f});
    ShaderHarness h;
    testgl::expectCases(h, cases);
}

// Ranges over a 32 x 32 sweep: hashes, vnoise and fbm2 in [0, 1), snoise within [-1, 1], fbm3 in [0, 1].
TEST(ShaderLibNoise, Ranges) {
    ZI_REQUIRE_GL();
    ShaderHarness h;
    ASSERT_TRUE(h.buildWithLibrary(
        "\nvoid main() {\n"
        "    vec2 p = gl_FragCoord.xy * vec2(0.731, 0.557) - 9.0;\n"
        "    float lo = min(min(hash11(p.x), hash21(p)), min(min(hash22(p).x, hash22(p).y), vnoise(p)));\n"
        "    vec3 h3 = hash32(p);\n"
        "    float hi = max(max(hash11(p.x), hash21(p)), max(max(hash22(p).x, hash22(p).y), vnoise(p)));\n"
        "    hi = max(hi, max(max(h3.x, h3.y), max(h3.z, fbm2(p))));\n"
        "    lo = min(lo, min(min(h3.x, h3.y), min(h3.z, fbm2(p))));\n"
        "    fragColor = vec4(lo, hi, snoise(vec3(p, p.x * 0.3)), fbm3(vec3(p * 0.5, 1.0)));\n"
        "}\n"))
        << h.log();
    for (const Vec4& v : h.run(32, 32)) {
        EXPECT_GE(v[0], 0.0f);
        EXPECT_LT(v[1], 1.0f);
        EXPECT_GE(v[2], -1.0f);
        EXPECT_LE(v[2], 1.0f);
        EXPECT_GE(v[3], 0.0f);
        EXPECT_LE(v[3], 1.0f);
    }
}

TEST(ShaderLibNoise, Colour) {
    ZI_REQUIRE_GL();
    const std::string stops = "vec3(0.1, 0.2, 0.3), vec3(0.4, 0.0, 1.0), vec3(1.0, 0.6, 0.0), vec3(0.5, 0.5, 0.5)";
    const std::vector<Case> cases = {
        {"grad4(-1.0, " + stops + ")", {0.1f, 0.2f, 0.3f, 0}},
        {"grad4(0.0, " + stops + ")", {0.1f, 0.2f, 0.3f, 0}},
        {"grad4(1.0 / 3.0, " + stops + ")", {0.4f, 0.0f, 1.0f, 0}},
        {"grad4(2.0 / 3.0, " + stops + ")", {1.0f, 0.6f, 0.0f, 0}},
        {"grad4(0.5, " + stops + ")", {0.7f, 0.3f, 0.5f, 0}},
        {"grad4(1.0, " + stops + ")", {0.5f, 0.5f, 0.5f, 0}},
        {"grad4(2.0, " + stops + ")", {0.5f, 0.5f, 0.5f, 0}},
        {"hex(0xff3b00)", {1.0f, 59.0f / 255.0f, 0.0f, 0}},
        {"hex(0x0a2a00)", {10.0f / 255.0f, 42.0f / 255.0f, 0.0f, 0}},
        {"hex(0xffffff)", {1, 1, 1, 0}},
        {"luma(vec3(1.0))", {1, 0, 0, 0}},
        {"luma(vec3(1.0, 0.0, 0.0))", {0.299f, 0, 0, 0}},
        {"luma(vec3(0.0, 0.0, 1.0))", {0.114f, 0, 0, 0}},
    };
    ShaderHarness h;
    testgl::expectCases(h, cases);
}

}  // namespace
