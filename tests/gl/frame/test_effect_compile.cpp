// The assembled Dadiri program compiles and links behind the kit prelude, and draws valid premultiplied
// colour with its default settings.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/dadiri/Dadiri.h"
#include "framework/ShaderAssembly.h"
#include "tests/gl/ShaderHarness.h"

namespace {

using testgl::FloatTexture;
using testgl::ShaderHarness;
using testgl::Vec4;

TEST(EffectCompile, DadiriCompilesAndLinks) {
    ZI_REQUIRE_GL();
    dadiri::Dadiri fx;
    ASSERT_EQ(fx.params().size(), 23u);
    ShaderHarness h(fx.params());
    ASSERT_TRUE(h.buildRaw(fx.sources().full)) << h.log();
}

TEST(EffectCompile, DadiriDefaultsDrawOpaqueValidColour) {
    ZI_REQUIRE_GL();
    dadiri::Dadiri fx;
    ShaderHarness h(fx.params());
    ASSERT_TRUE(h.buildRaw(fx.sources().full)) << h.log();

    // A small gradient input, half transparent on the right: with "Full Frame" the whole picture is
    // glitched and opaque whatever the input alpha.
    const int w = 16, hh = 8;
    std::vector<Vec4> texels;
    for (int y = 0; y < hh; ++y)
        for (int x = 0; x < w; ++x) {
            const float a = x < w / 2 ? 1.0f : 0.0f;
            texels.push_back({a * x / float(w), a * y / float(hh), a * 0.5f, a});
        }
    FloatTexture input(w, hh, texels);
    FloatTexture zero(1, 1, {Vec4{0, 0, 0, 0}});
    FloatTexture fullMask(1, 1, {Vec4{1, 1, 1, 0.5f}});
    h.bindTexture("inputTexture", 0, input.id());
    h.bindTexture("maskField", 1, fullMask.id());
    h.bindTexture("physField", 5, zero.id());
    h.bindTexture("revealField", 6, zero.id());
    h.bindTexture("inertiaField", 15, zero.id());
    h.set("time", 1.25f);

    for (float studio : {0.0f, 1.0f}) {
        h.set("Studio_3D", studio);
        const std::vector<Vec4> out = h.run(64, 36);
        for (const Vec4& p : out) {
            ASSERT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]) && std::isfinite(p[3]));
            if (studio == 0.0f) {
                EXPECT_FLOAT_EQ(p[3], 1.0f);
                for (int c = 0; c < 3; ++c) {
                    EXPECT_GE(p[c], 0.0f);
                    EXPECT_LE(p[c], p[3]);
                }
            }
        }
    }
}

// Dadiri's subject and background on a picture whose left half is the subject (bright, opaque) and whose
// right half is dark and opaque, keyed by luma. Amount, Smear and Split 0 leave the sample point unglitched.
TEST(EffectCompile, DadiriSubjectAndBackground) {
    ZI_REQUIRE_GL();
    dadiri::Dadiri fx;
    ShaderHarness h(fx.params());
    ASSERT_TRUE(h.buildRaw(fx.sources().full)) << h.log();
    std::vector<Vec4> texels;
    for (int x = 0; x < 8; ++x) texels.push_back(x < 4 ? Vec4{0.8f, 0.7f, 0.6f, 1} : Vec4{0.05f, 0.05f, 0.05f, 1});
    FloatTexture input(8, 1, texels);
    FloatTexture zero(1, 1, {Vec4{0, 0, 0, 0}});
    h.bindTexture("inputTexture", 0, input.id());
    h.bindTexture("maskField", 1, zero.id());
    h.bindTexture("physField", 5, zero.id());
    h.bindTexture("revealField", 6, zero.id());
    h.bindTexture("inertiaField", 15, zero.id());
    for (const char* p : {"Amount", "Smear", "Split"}) h.set(p, 0.0f);
    h.set("Scope", 1.0f);
    h.set("Mask_Source", 1.0f);
    h.set("Palette", 3.0f);  // Mono
    h.set("time", 2.0f);

    struct Setting {
        const char* what;
        float background;
        Vec4 offSubject;
    };
    const Setting settings[] = {
        {"Transparent", 0.0f, {0, 0, 0, 0}},
        {"Source", 2.0f, {0.05f, 0.05f, 0.05f, 1}},
    };
    const int w = 64;
    for (const Setting& st : settings) {
        h.set("Background", st.background);
        const std::vector<Vec4> out = h.run(w, 8);
        for (size_t i = 0; i < out.size(); ++i) {
            const int x = static_cast<int>(i % w);
            const Vec4& p = out[i];
            if (x < w / 2 - 2) {
                EXPECT_FLOAT_EQ(p[3], 1.0f) << st.what << ", column " << x;
                EXPECT_FLOAT_EQ(p[0], p[1]) << "Mono is grey, column " << x;
                EXPECT_FLOAT_EQ(p[1], p[2]) << "Mono is grey, column " << x;
            } else if (x > w / 2 + 1) {
                for (int c = 0; c < 4; ++c) EXPECT_NEAR(p[c], st.offSubject[c], 1e-6f) << st.what << ", column " << x;
            }
        }
    }
}

// Every combination of the feature lines compiles; the pre and state variants compile with an effect that
// defines fxPre and fxState.
TEST(EffectCompile, FeatureCombinationsAndVariants) {
    ZI_REQUIRE_GL();
    const std::string text =
        "vec4 fxPre(vec2 p) { return vec4(pow(p.x, 2.0), sqrt(p.y), 0.0, 1.0); }\n"
        "vec4 fxState(vec2 p) { return stateAt(p) * 0.9 + preAt(p) * 0.1; }\n"
        "void main()\n{\n    fragColor = safePM(srcPM(i_uv / maxUV) + preAt(fxUV0 / maxUV));\n}\n";
    ShaderHarness h;  // the 23 Dadiri parameters: every standard uniform the wrapper may read
    for (int bits = 0; bits < 8; ++bits) {
        framework::AssemblySwitches s;
        s.genericInertia = bits & 1;
        s.make3D = bits & 2;
        s.motionReveal = bits & 4;
        s.preEnabled = s.stateEnabled = bits == 7;
        const pipeline::EffectSources src = framework::assembleSources(text, s);
        EXPECT_TRUE(h.buildRaw(src.full)) << "switches " << bits << ": " << h.log();
        if (bits == 7) {
            EXPECT_TRUE(h.buildRaw(src.pre)) << "pre: " << h.log();
            EXPECT_TRUE(h.buildRaw(src.state)) << "state: " << h.log();
        }
    }
}

// "void  main()" is not the entry point the assembly looks for: it stays a second main() and the program
// fails to compile.
TEST(EffectCompile, EntryPointWithTwoBlanksFails) {
    ZI_REQUIRE_GL();
    framework::AssemblySwitches s;
    s.genericInertia = s.make3D = s.motionReveal = true;
    ShaderHarness h;
    EXPECT_FALSE(h.buildRaw(framework::assembleSources("void  main()\n{\n    fragColor = vec4(1.0);\n}\n", s).full));
}

// The wrapper main(): the effect is drawn from the coordinate displaced by the body's spring, then the
// motion reveal mixes the source back in where nothing moves.
TEST(EffectWrapper, InertiaDisplacementAndReveal) {
    ZI_REQUIRE_GL();
    framework::AssemblySwitches s;
    s.genericInertia = s.make3D = s.motionReveal = true;
    // The displacement (displaced minus undisplaced uv) times 10 around 0.5 in rg: valid premultiplied
    // colour, which the wrapper's final guard passes unchanged.
    const std::string text =
        "void main()\n{\n    fragColor = vec4(vec2(0.5) + (i_uv - fxUV0) / maxUV * 10.0, 0.0, 1.0);\n}\n";
    ShaderHarness h;
    ASSERT_TRUE(h.buildRaw(framework::assembleSources(text, s).full)) << h.log();
    FloatTexture phys(1, 1, {Vec4{0, 0, 0.01f, -0.004f}});     // spring displacement (0.01, -0.004) uv
    FloatTexture inertia(1, 1, {Vec4{-0.03f, 0.0f, 0, 1}});    // pre-filtered, longer than 0.02
    FloatTexture still(1, 1, {Vec4{0, 0, 0, 0}});
    FloatTexture src(1, 1, {Vec4{0.25f, 0.5f, 0.75f, 1.0f}});
    h.bindTexture("inputTexture", 0, src.id());
    h.bindTexture("physField", 5, phys.id());
    h.bindTexture("revealField", 6, still.id());
    h.bindTexture("inertiaField", 15, inertia.id());
    h.set("resolution", 160.0f, 90.0f);

    struct Step {
        const char* what;
        float inertia, pre, motionMode;
        float dx, dy;  // expected displaced minus undisplaced uv
        bool source;   // the untouched source shows
    };
    const Step steps[] = {
        {"nine taps", 1.0f, 0.0f, 0.0f, -0.01f, 0.004f, false},
        {"nine taps, Inertia 2", 2.0f, 0.0f, 0.0f, -0.02f, 0.008f, false},
        {"Inertia 0", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false},
        {"pre-filtered, capped at 0.02", 1.0f, 1.0f, 0.0f, 0.02f, 0.0f, false},
        {"reveal where nothing moves", 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, true},
    };
    for (const Step& st : steps) {
        h.set("Inertia", st.inertia);
        h.set("fxInertiaPre", st.pre);
        h.set("Motion_Mode", st.motionMode);
        h.set("Motion", 1.0f);
        const std::vector<Vec4> out = h.run(8, 4);
        for (const Vec4& p : out) {
            if (st.source) {
                EXPECT_NEAR(p[0], 0.25f, 1e-6f) << st.what;
                EXPECT_NEAR(p[3], 1.0f, 1e-6f) << st.what;
                continue;
            }
            EXPECT_NEAR((p[0] - 0.5f) / 10.0f, st.dx, 1e-5f) << st.what;
            EXPECT_NEAR((p[1] - 0.5f) / 10.0f, st.dy, 1e-5f) << st.what;
        }
    }
}

}  // namespace
