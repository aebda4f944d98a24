// The lean effect program (no 3D conversion, no motion reveal): it draws exactly what the full program
// draws whenever neither step applies, it really lacks both steps, and a frame runs it only then.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "effects/dadiri/Dadiri.h"
#include "host/Texture.h"
#include "tests/gl/PipelineSupport.h"
#include "tests/gl/ShaderHarness.h"

namespace {

using testgl::FloatTexture;
using testgl::ShaderHarness;
using testgl::Vec4;

// Returns the largest absolute difference over all four channels of all texels. Only the shared
// length is compared, and a size mismatch starts the result at 1, so outputs of different lengths
// can never pass the exact-zero check below.
float largestDifference(const std::vector<Vec4>& a, const std::vector<Vec4>& b) {
    float d = a.size() == b.size() ? 0.0f : 1.0f;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int c = 0; c < 4; ++c) d = std::max(d, std::fabs(a[i][static_cast<size_t>(c)] - b[i][static_cast<size_t>(c)]));
    return d;
}

// Both programs are built from the same parameters and get identical textures and uniforms, so any
// difference in output comes from the program text alone. The threshold cases, Studio_3D 0.001 and
// Motion 0.001, must still match exactly.
TEST(LeanProgram, DadiriDrawsTheFullProgramsPictureOnlyWhereNeitherStepApplies) {
    ZI_REQUIRE_GL();
    dadiri::Dadiri fx;
    ASSERT_FALSE(fx.sources().lean.empty());
    ShaderHarness full(fx.params()), lean(fx.params());
    ASSERT_TRUE(full.buildRaw(fx.sources().full)) << full.log();
    ASSERT_TRUE(lean.buildRaw(fx.sources().lean)) << lean.log();

    // A textured picture with a soft alpha edge, a mask with structure and a still reveal field.
    const int w = 24, hh = 12;
    std::vector<Vec4> texels, mask;
    for (int y = 0; y < hh; ++y)
        for (int x = 0; x < w; ++x) {
            // Alpha ramps from 0 at x = 0 to 1 at x = 12 (2 * 12 / 24) and stays at 1 over the
            // right half. The colour is multiplied by it, so the texels are premultiplied with a
            // soft edge.
            const float a = std::min(1.0f, 2.0f * x / w);
            texels.push_back({a * ((x * 7 + y * 3) % 11) / 11.0f, a * y / float(hh), a * 0.4f, a});
            mask.push_back({a, a, a, 0.5f * a});
        }
    FloatTexture input(w, hh, texels, true);
    FloatTexture maskField(w, hh, mask, true);
    // One 1 x 1 zero texture stands in for the physics, reveal and inertia fields. Nothing moves,
    // so only the step itself can make the programs differ.
    FloatTexture zero(1, 1, {Vec4{0, 0, 0, 0}});
    for (ShaderHarness* h : {&full, &lean}) {
        h->bindTexture("inputTexture", 0, input.id());
        h->bindTexture("maskField", 1, maskField.id());
        h->bindTexture("physField", 5, zero.id());
        h->bindTexture("revealField", 6, zero.id());
        h->bindTexture("inertiaField", 15, zero.id());
        h->set("time", 1.75f);
        h->set("Scope", 1.0f);
    }
    struct Case {
        const char* what;
        float studio3D, motionMode, motion;
        bool same;
    };
    const Case cases[] = {
        {"defaults", 0.0f, 0.0f, 1.0f, true},
        {"3D at its threshold", 0.001f, 0.0f, 1.0f, true},
        {"reveal wanted but Motion at its threshold", 0.0f, 1.0f, 0.001f, true},
        {"3D", 0.8f, 0.0f, 1.0f, false},
        {"reveal of a still picture", 0.0f, 1.0f, 1.0f, false},
    };
    // For each case, out[0] holds the full program's picture and out[1] the lean one's, rendered
    // at 48 x 24 from the 24 x 12 input.
    for (const Case& c : cases) {
        std::vector<Vec4> out[2];
        int i = 0;
        for (ShaderHarness* h : {&full, &lean}) {
            h->set("Studio_3D", c.studio3D);
            h->set("Motion_Mode", c.motionMode);
            h->set("Motion", c.motion);
            out[i++] = h->run(48, 24);
        }
        // Matching cases must agree exactly. The others must differ by more than 0.05 somewhere,
        // so the step visibly changes the picture.
        if (c.same)
            EXPECT_EQ(largestDifference(out[0], out[1]), 0.0f) << c.what;
        else
            EXPECT_GT(largestDifference(out[0], out[1]), 0.05f) << c.what << ": the lean program lacks the step";
    }
}

// An effect on the framework that offers the 3D conversion and tells which program each frame ran.
class LeanProbe : public framework::ZIRora {
public:
    LeanProbe() {
        setupEffect("void main()\n{\n    fragColor = vec4(0.25, 0.5, 0.75, 1.0);\n}\n", true, 0, 0);
    }
    bool set(const char* name, float value) {
        const int i = findParamIndex(name);
        return i >= 0 && setParamValue(static_cast<uint32_t>(i), value);
    }
    // leanFrame() reports which program the most recent processFrame ran.
    bool ranLean() const { return frameSequence().effectPass().leanFrame(); }
    bool hasLean() const { return frameSequence().effectPass().leanProgram().ready(); }
};

TEST(LeanProgram, AFrameRunsItOnlyWhileNeither3DNorTheRevealIsWanted) {
    REQUIRE_PIPELINE_GL();
    const kit::ViewportStruct vp{0, 0, 64, 36};
    host::InputTexture input;
    ASSERT_TRUE(input.create(host::Picture::filled(64, 36, 90, 60, 30, 255)));
    host::HostFramebuffer fb;
    ASSERT_TRUE(fb.create(64, 36));
    LeanProbe fx;
    ASSERT_TRUE(fx.initGL(vp));
    ASSERT_TRUE(fx.hasLean()) << "compiled by GL initialisation, beside the effect program";

    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float studio3D, motionMode, motion;
        bool lean;
    };
    // These cases put the switch between 0.001 (lean) and 0.0011 (full) for Studio_3D. A
    // Motion_Mode of 0.4 does not count as wanting the reveal. A NaN Motion becomes its default 1,
    // which with Motion_Mode 1 wants the reveal and runs the full program. The last case returns
    // to the defaults to show the switch back to lean.
    const Case cases[] = {
        {0.0f, 0.0f, 1.0f, true},   {0.001f, 0.0f, 1.0f, true}, {0.0011f, 0.0f, 1.0f, false},
        {1.0f, 0.0f, 1.0f, false},  {0.0f, 1.0f, 1.0f, false},  {0.0f, 1.0f, 0.001f, true},
        // A NaN from the host is stored as the parameter's default: Studio_3D 0, Motion 1.
        {0.0f, 0.4f, 1.0f, true},   {nan, 0.0f, 1.0f, true},    {0.0f, 1.0f, nan, false},
        {0.0f, 0.0f, 1.0f, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(fx.set("Studio_3D", c.studio3D));
        ASSERT_TRUE(fx.set("Motion_Mode", c.motionMode));
        ASSERT_TRUE(fx.set("Motion", c.motion));
        ASSERT_TRUE(testpipe::processFrame(fx, &input, fb, vp));
        EXPECT_EQ(fx.ranLean(), c.lean) << "Studio_3D " << c.studio3D << ", Motion_Mode " << c.motionMode
                                        << ", Motion " << c.motion;
        // The shader's constants give 0.25 * 255 = 63.75, 0.5 * 255 = 127.5 and 0.75 * 255 =
        // 191.25, so the test expects 64, 128 and 191 within one step. It reads texel x = 2 of the
        // first row.
        if (c.lean) {
            // The effect's own colour, untouched.
            const std::vector<uint8_t> px = fb.readRGBA8();
            EXPECT_NEAR(px[2 * 4 + 0], 64, 1);
            EXPECT_NEAR(px[2 * 4 + 1], 128, 1);
            EXPECT_NEAR(px[2 * 4 + 2], 191, 1);
        }
    }
    fx.deInitGL();
    fb.release();
    input.release();
}

}  // namespace
