// The shader library's common part on the GPU: premultiplied helpers, coordinates, accessors, the mask.
#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "tests/gl/ShaderHarness.h"

namespace {

using testgl::Case;
using testgl::FloatTexture;
using testgl::ShaderHarness;
using testgl::Vec4;

// Extra shader source passed to expectCases: the uniforms give the cases NaN and infinity, and
// hudCase returns the colour and alpha that hudOver leaves in its first two arguments.
const char* const kHudCase =
    "uniform float uNaN;\n"
    "uniform float uInf;\n"
    "vec4 hudCase(vec3 col, float a, vec4 hud) { hudOver(col, a, hud); return vec4(col, a); }\n";

TEST(ShaderLibCommon, PremultipliedAndCoordinates) {
    ZI_REQUIRE_GL();
    ShaderHarness h;
    // hudOver puts the premultiplied hud over the straight colour and returns it straight again.
    // For hud (0.3, 0, 0, 0.5) over col (0.2, 0.4, 0.6) at a 0.5, alpha is 0.5 + 0.5 × 0.5 = 0.75
    // and red is (0.3 + 0.2 × 0.5 × 0.5) / 0.75 = 0.35 / 0.75. The resolution is 200 × 100, so
    // ASPECT is 2, PX is 1/100 and toP doubles x.
    const std::vector<Case> cases = {
        {"safePM(vec4(2.0, 0.5, -1.0, 0.8))", {0.8f, 0.5f, 0, 0.8f}},
        {"safePM(vec4(0.2, uNaN, 0.1, 0.5))", {0, 0, 0, 0}},
        {"safePM(vec4(0.2, 0.3, 0.1, uNaN))", {0, 0, 0, 0}},
        {"safePM(vec4(uInf, 0.3, 0.1, 0.5))", {0, 0, 0, 0}},
        {"safePM(vec4(0.2, 0.3, 0.1, -uInf))", {0, 0, 0, 0}},
        {"outPM(vec3(0.5, 2.0, -1.0), 1.5)", {0.5f, 1, 0, 1}},
        {"outPM(vec3(0.5, 1.0, 0.2), 0.5)", {0.25f, 0.5f, 0.1f, 0.5f}},
        {"over(vec4(0.1, 0.2, 0.3, 1.0), vec4(0.9, 0.8, 0.7, 1.0))", {0.1f, 0.2f, 0.3f, 1}},
        {"over(vec4(0.0), vec4(0.4, 0.3, 0.2, 0.6))", {0.4f, 0.3f, 0.2f, 0.6f}},
        {"over(vec4(0.2, 0.1, 0.0, 0.5), vec4(0.4, 0.4, 0.4, 1.0))", {0.4f, 0.3f, 0.2f, 1}},
        {"hudCase(vec3(0.3, 0.6, 0.9), 0.0, vec4(0.0))", {0.3f, 0.6f, 0.9f, 0}},
        {"hudCase(vec3(0.2, 0.4, 0.6), 0.5, vec4(0.3, 0.0, 0.0, 0.5))", {0.35f / 0.75f, 0.1f / 0.75f, 0.2f, 0.75f}},
        {"rot2(PI / 2.0) * vec2(1.0, 0.0)", {0, 1, 0, 0}},
        {"rot2(PI) * vec2(0.0, 1.0)", {0, -1, 0, 0}},
        {"vec2(ASPECT(), PX())", {2.0f, 0.01f, 0, 0}},
        {"toP(vec2(0.5, 0.25))", {1.0f, 0.25f, 0, 0}},
        {"toUV(vec2(1.0, 0.25))", {0.5f, 0.25f, 0, 0}},
        {"vec2(PI, TAU)", {3.14159265f, 6.28318531f, 0, 0}},
    };
    // Sets the uniforms the cases read before they are drawn.
    testgl::expectCases(h, cases, kHudCase, [](ShaderHarness& s) {
        s.set("uNaN", std::numeric_limits<float>::quiet_NaN());
        s.set("uInf", std::numeric_limits<float>::infinity());
        s.set("resolution", 200.0f, 100.0f);
    });

    // A zero picture height counts as 1.
    h.set("resolution", 300.0f, 0.0f);
    // Only the first 15 cases are checked. Index 14 is replaced: at 300 × 0 the height counts as
    // 1, so ASPECT is 300 and PX is 1.
    std::vector<Case> zeroHeight(cases.begin(), cases.begin() + 15);
    zeroHeight[14] = {"vec2(ASPECT(), PX()) at height 0", {300.0f, 1.0f, 0, 0}};
    // Reuses the program that expectCases built, which still draws every case.
    testgl::expectResults(h.run(static_cast<int>(cases.size())), zeroHeight);
}

// Texel (x, y) of texture number t holds (t, x, y, 0.5): every accessor's source and texel is visible.
std::vector<Vec4> taggedTexels(int t, int size) {
    // Texels are stored row by row, so texel (x, y) is at index y × size + x.
    std::vector<Vec4> v;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) v.push_back({float(t), float(x), float(y), 0.5f});
    return v;
}

TEST(ShaderLibCommon, AccessorsClampOutsidePoints) {
    ZI_REQUIRE_GL();
    const int n = 4;
    FloatTexture input(n, n, taggedTexels(0, n)), mask(n, n, taggedTexels(1, n)), motion(n, n, taggedTexels(3, n)),
        pre(n, n, taggedTexels(4, n)), phys(n, n, taggedTexels(5, n)), state(n, n, taggedTexels(8, n)),
        echo0(n, n, taggedTexels(9, n)), echo1(n, n, taggedTexels(10, n)), echo2(n, n, taggedTexels(11, n)),
        echo3(n, n, taggedTexels(12, n));
    // The point (-0.3, 1.7) clamps to texel x 0 in the last row (y 3), and (1.5, -2.0) clamps to x
    // 3 in row 0.
    const Vec4 topLeft = {0, 0, 3, 0.5f}, bottomRight = {0, 3, 0, 0.5f};
    // Swaps the texture number into an expected texel.
    auto at = [](float t, const Vec4& v) { return Vec4{t, v[1], v[2], v[3]}; };
    const std::string tl = "vec2(-0.3, 1.7)", br = "vec2(1.5, -2.0)";
    // preCell(0.6, 0.3) on a 4 × 4 texture takes texel (floor 2.4, floor 1.2) = (2, 1). Echo
    // indices above 3 or below 0 are expected to read echoTex3.
    const std::vector<Case> cases = {
        {"srcPM(" + tl + ")", at(0, topLeft)},
        {"srcPM(" + br + ")", at(0, bottomRight)},
        {"field(" + tl + ")", at(1, topLeft)},
        {"field(" + br + ")", at(1, bottomRight)},
        {"motionAt(" + tl + ")", at(3, topLeft)},
        {"preAt(" + tl + ")", at(4, topLeft)},
        {"preCell(" + tl + ")", at(4, topLeft)},
        {"preCell(" + br + ")", at(4, bottomRight)},
        {"preCell(vec2(0.6, 0.3))", {4, 2, 1, 0.5f}},
        {"bodyVel(" + tl + ")", {5, 0, 0, 0}},
        {"inertiaD(" + tl + ")", {3, 0.5f, 0, 0}},
        {"stateAt(" + tl + ")", at(8, topLeft)},
        {"stateCell(" + tl + ")", at(8, topLeft)},
        {"stateCell(" + br + ")", at(8, bottomRight)},
        {"echoAt(0, " + tl + ")", at(9, topLeft)},
        {"echoAt(1, " + tl + ")", at(10, topLeft)},
        {"echoAt(2, " + tl + ")", at(11, topLeft)},
        {"echoAt(3, " + tl + ")", at(12, topLeft)},
        {"echoAt(7, " + tl + ")", at(12, topLeft)},
        {"echoAt(-1, " + br + ")", at(12, bottomRight)},
    };
    ShaderHarness h;
    testgl::expectCases(h, cases, "", [&](ShaderHarness& s) {
        s.bindTexture("inputTexture", 0, input.id());
        s.bindTexture("maskField", 1, mask.id());
        s.bindTexture("motionField", 3, motion.id());
        s.bindTexture("preTex", 4, pre.id());
        s.bindTexture("physField", 5, phys.id());
        s.bindTexture("stateTex", 8, state.id());
        s.bindTexture("echoTex0", 9, echo0.id());
        s.bindTexture("echoTex1", 10, echo1.id());
        s.bindTexture("echoTex2", 11, echo2.id());
        s.bindTexture("echoTex3", 12, echo3.id());
    });

    // Only srcPM applies maxUV: the picture's top-left is then inside the texture.
    h.set("maxUV", 0.6f, 0.6f);
    const std::vector<Vec4> got = h.run(static_cast<int>(cases.size()));
    // The case field(tl) checks that maxUV leaves the mask accessor unchanged.
    testgl::expectResults(got, {{"srcPM(" + tl + ") with maxUV 0.6", {0, 0, 2, 0.5f}},
                                {"srcPM(" + br + ") with maxUV 0.6", {0, 2, 0, 0.5f}},
                                cases[2]});
}

TEST(ShaderLibCommon, SrcRGBAndMaskModes) {
    ZI_REQUIRE_GL();
    // One row: transparent with colour values, straight grey 0.08 and 0.16 at alpha 0.5, a nearly
    // transparent white below 1e-4, straight white at alpha 0.7.
    const std::vector<Vec4> row = {{0.7f, 0.2f, 0.9f, 0.0f},
                                   {0.04f, 0.04f, 0.04f, 0.5f},
                                   {0.08f, 0.08f, 0.08f, 0.5f},
                                   {5e-5f, 5e-5f, 5e-5f, 5e-5f},
                                   {0.7f, 0.7f, 0.7f, 0.7f}};
    FloatTexture input(5, 1, row);
    // Returns the centre of texel i in the five-texel row, for example p(2) = (0.5, 0.5).
    auto p = [](int i) { return "vec2(" + std::to_string((i + 0.5) / 5.0) + ", 0.5)"; };
    const std::vector<Case> rgb = {
        {"srcRGB(" + p(0) + ")", {0, 0, 0, 0}},          {"srcRGB(" + p(1) + ")", {0.08f, 0.08f, 0.08f, 0}},
        {"srcRGB(" + p(2) + ")", {0.16f, 0.16f, 0.16f, 0}}, {"srcRGB(" + p(3) + ")", {0, 0, 0, 0}},
        {"srcRGB(" + p(4) + ")", {1, 1, 1, 0}},
    };
    ShaderHarness h;
    testgl::expectCases(h, rgb, "", [&](ShaderHarness& s) { s.bindTexture("inputTexture", 0, input.id()); });

    std::vector<std::string> maskExprs;
    for (int i = 0; i < 5; ++i) maskExprs.push_back("maskAt(" + p(i) + ")");
    // Builds a new program whose fragments are the five maskAt results. The input texture is bound
    // again for this program.
    ASSERT_TRUE(h.buildWithLibrary(testgl::tableMain(maskExprs))) << h.log();
    h.bindTexture("inputTexture", 0, input.id());
    struct Mode {
        const char* name;
        float scope, source;
        std::array<float, 5> expected;  // maskAt of the five texels
    };
    // With a luma key of 0.12, texel 1 (straight luma 0.08) gives 0 and texel 2 (0.16) gives 1.
    // Texel 3 gives 0 because srcRGB returns black there.
    const Mode modes[] = {
        {"Full Frame", 0.0f, 1.0f, {1, 1, 1, 1, 1}},
        {"Person, alpha", 1.0f, 0.0f, {0, 0.5f, 0.5f, 5e-5f, 0.7f}},
        {"Person, luma key 0.12", 1.0f, 1.0f, {0, 0, 1, 0, 1}},
    };
    for (const Mode& m : modes) {
        h.set("Scope", m.scope);
        h.set("Mask_Source", m.source);
        h.set("Luma_Key", 0.12f);
        const std::vector<Vec4> got = h.run(5);
        // Only the first channel is compared.
        for (int i = 0; i < 5; ++i) EXPECT_NEAR(got[i][0], m.expected[i], 1e-5f) << m.name << ", texel " << i;
    }
}

}  // namespace
