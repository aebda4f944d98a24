// A one-file effect text run through the framework as the plug-in runs it: its phase reaches the effect, pre
// and state programs every frame and moves on from where it was when the speed knob turns; a text that does
// not compile fails initialisation with a report that names the program and the author's file and line.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "framework/ZIRora.h"
#include "host/GLCensus.h"
#include "tests/CaseName.h"
#include "tests/gl/PipelineSupport.h"

namespace {

class OneFileFx : public framework::ZIRora {
public:
    OneFileFx(const std::string& text, const std::string& file) { setupAnnotated(text, file); }
    bool set(const char* name, float value) {
        const int i = findParamIndex(name);
        return i >= 0 && setParamValue(static_cast<uint32_t>(i), value);
    }
};

// Left half: (Turn in the effect program, in the pre program, in the state program, 1).
const char* const kPhaseText = R"(//@ id ZPHS
//@ name Phase Probe
//@ param Speed -8..8 = 0.5
//@ phase Turn = Speed period 1
//@ inertia off
//@ pre
//@ state
vec4 fxPre(vec2 uv)
{
    return vec4(Turn, 0.0, 0.0, 1.0);
}

vec4 fxState(vec2 uv)
{
    return vec4(Turn, 0.0, 0.0, 1.0);
}

void main()
{
    vec2 uv = i_uv / maxUV;
    fragColor = vec4(Turn, preAt(uv).r, stateAt(uv).r, 1.0);
}
)";

// The way from one phase to another, taken the short way round the period of 1.
double stepOf(double from, double to) {
    double d = to - from;
    return d - std::floor(d + 0.5);
}

TEST(AnnotatedEffect, APhaseReachesEveryProgramAndMovesOnWithoutAJumpWhenTheKnobTurns) {
    REQUIRE_PIPELINE_GL();
    constexpr uint32_t kW = 16, kH = 8;
    const kit::ViewportStruct vp{0, 0, kW, kH};
    host::InputTexture input;
    ASSERT_TRUE(input.create(host::Picture::filled(kW, kH, 90, 60, 30, 255)));
    host::HostFramebuffer fb;
    ASSERT_TRUE(fb.create(kW, kH, host::HostFramebuffer::Format::RGBA32F));
    OneFileFx fx(kPhaseText, "phase_probe.glsl");
    ASSERT_TRUE(fx.initGL(vp));

    // The knob turned twice: faster, then backwards; 12 frames each. Every step, the one where the knob
    // turned included, is this frame's speed over this frame's deltaTime, taken round the period (a phase
    // made from Speed x time would jump by time x the change of speed).
    const float speeds[] = {0.5f, 6.0f, -4.0f};
    double last = 0.0;
    int frame = 0, wrapsUp = 0, wrapsDown = 0;
    for (const float speed : speeds) {
        ASSERT_TRUE(fx.set("Speed", speed));
        for (int i = 0; i < 12; ++i, ++frame) {
            SCOPED_TRACE(testing::Message() << "frame " << frame << ", Speed " << speed);
            fx.setHostTime(100.0 + frame / 60.0);
            ASSERT_TRUE(testpipe::processFrame(fx, &input, fb, vp));
            const std::vector<float> px = fb.readRGBA32F();
            const float* c = &px[(kH / 2 * kW + 2) * 4];
            const double turn = c[0];
            EXPECT_GE(turn, 0.0);
            EXPECT_LT(turn, 1.0);
            // The pre and state targets hold half floats: 2^-11 of the period.
            EXPECT_NEAR(c[1], turn, 1e-3) << "pre program";
            EXPECT_NEAR(c[2], turn, 1e-3) << "state program";
            if (frame > 0) {
                const double expected = last + speed * static_cast<double>(fx.clock().deltaTime());
                EXPECT_NEAR(stepOf(expected, turn), 0.0, 1e-5) << "from " << last << " to " << turn;
                wrapsUp += expected >= 1.0;
                wrapsDown += expected < 0.0;
            }
            last = turn;
        }
    }
    EXPECT_GT(wrapsUp, 0) << "the phase wrapped upwards";
    EXPECT_GT(wrapsDown, 0) << "and downwards";
    fx.deInitGL();
    fb.release();
    input.release();
}

struct BrokenCase {
    const char* what;
    const char* program;  // the program the report names
    int line;             // the line of the author's file with the mistake
    const char* text;
};

class AnnotatedBrokenEffect : public testing::TestWithParam<BrokenCase> {};

TEST_P(AnnotatedBrokenEffect, ReportsTheProgramAndTheAuthorsLine) {
    ASSERT_TRUE(testgl::ensureContext()) << "no GL context (is DISPLAY set?)";
    const BrokenCase& c = GetParam();
    const host::GLCensus before = host::GLCensus::take();
    OneFileFx fx(c.text, "effects/broken/broken.glsl");
    testing::internal::CaptureStdout();
    const bool ok = fx.initGL({0, 0, 64, 64});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    const std::string names = std::string("the ") + c.program + " program of effects/broken/broken.glsl does not compile";
    EXPECT_NE(out.find(names), std::string::npos) << out;
    // On the author's line: "file:line" and no further digit (drivers go on with ":" or "(column)").
    const std::string line = "effects/broken/broken.glsl:" + std::to_string(c.line);
    const size_t report = out.find(names);
    const size_t at = report == std::string::npos ? report : out.find(line, report);
    ASSERT_NE(at, std::string::npos) << "expected " << line << " in\n" << out;
    EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(out[at + line.size()]))) << out;
    fx.deInitGL();
    EXPECT_EQ(host::GLCensus::take(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, AnnotatedBrokenEffect,
    testing::Values(BrokenCase{"full", "full", 5,
                               "//@ id ZBRK\n//@ name Broken\nvoid main()\n{\n    fragColor = noSuchThing(i_uv);\n}\n"},
                    BrokenCase{"pre", "pre", 7,
                               "//@ id ZBRK\n//@ name Broken\n//@ pre\nvec4 fxPre(vec2 uv)\n{\n"
                               "#ifdef FX_PRE\n    return noSuchThing(uv);\n#endif\n    return vec4(0.0);\n}\n"
                               "void main()\n{\n    fragColor = vec4(0.0);\n}\n"},
                    BrokenCase{"state", "state", 8,
                               "//@ id ZBRK\n//@ name Broken\n//@ state\nvec4 fxState(vec2 uv)\n{\n"
                               "    vec4 s = vec4(0.0);\n#ifdef FX_STATE\n    s = noSuchThing(uv);\n#endif\n"
                               "    return s;\n}\nvoid main()\n{\n    fragColor = vec4(0.0);\n}\n"}),
    testnames::ByWhat());

}  // namespace
