// The uniforms an effect declares for its hooks are found by handle in whichever program made from its text
// runs: a value set from the after-fields hook reaches this frame's pre, state and effect programs, in a lean
// and in a full frame alike, and the location uniformLocation() gives in a draw hook belongs to the program
// in use. A handle no program uses, or that was never given, sends nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/ZIRora.h"
#include "tests/gl/PipelineSupport.h"

namespace {

constexpr uint32_t kW = 32, kH = 16;

// Left half: (ownFrame, the pre pass's ownPre, the state pass's ownState, 1); right half: (ownDraw, 0, 0, 1).
const char* const kText = R"(
uniform float ownFrame;
uniform float ownPre;
uniform float ownState;
uniform float ownDraw;

vec4 fxPre(vec2 uv)
{
    return vec4(ownPre, 0.0, 0.0, 1.0);
}

vec4 fxState(vec2 uv)
{
    return vec4(ownState, 0.0, 0.0, 1.0);
}

void main()
{
    vec2 uv = i_uv / maxUV;
    if (uv.x < 0.5) fragColor = vec4(ownFrame, preAt(uv).r, stateAt(uv).r, 1.0);
    else fragColor = vec4(ownDraw, 0.0, 0.0, 1.0);
}
)";

class DeclaringFx : public framework::ZIRora {
public:
    DeclaringFx() {
        frame_ = declareUniform("ownFrame");
        pre_ = declareUniform("ownPre");
        state_ = declareUniform("ownState");
        draw_ = declareUniform("ownDraw");
        unused_ = declareUniform("notInTheText");
        EnablePre(0.5f);
        EnableState(0.5f);
        // The 3D conversion offered and the reveal on: a lean build beside the full program.
        setupEffect(kText, true, 0, 2);
    }
    bool set(const char* name, float value) {
        const int i = findParamIndex(name);
        return i >= 0 && setParamValue(static_cast<uint32_t>(i), value);
    }
    bool ranLean() const { return frameSequence().effectPass().leanFrame(); }

    float step = 0.0f;            // this frame's values are step, 2 step, 3 step and 4 step
    GLint drawLocation = -2;      // what uniformLocation() gave in the before-draw hook
    GLint inUseAtDraw = -1;       // the program in use there
    GLint unusedLocation = -2;

private:
    void afterFields() override {
        setUniform(frame_, step);
        setUniform(pre_, 2.0f * step);
        setUniform(state_, 3.0f * step);
        setUniform(unused_, 1.0f);  // no program reads it: nothing sent
        setUniform(-1, 1.0f);       // never given: nothing sent
        setUniform(99, 1.0f);
    }
    void beforeDraw() override {
        drawLocation = uniformLocation(draw_);
        unusedLocation = uniformLocation(unused_);
        glGetIntegerv(GL_CURRENT_PROGRAM, &inUseAtDraw);
        if (drawLocation >= 0) glUniform1f(drawLocation, 4.0f * step);
    }

    int frame_ = -1, pre_ = -1, state_ = -1, draw_ = -1, unused_ = -1;
};

TEST(DeclaredUniforms, AHandleReachesEveryProgramMadeFromTheTextInLeanAndFullFrames) {
    REQUIRE_PIPELINE_GL();
    const kit::ViewportStruct vp{0, 0, kW, kH};
    host::InputTexture input;
    ASSERT_TRUE(input.create(host::Picture::filled(kW, kH, 90, 60, 30, 255)));
    host::HostFramebuffer fb;
    ASSERT_TRUE(fb.create(kW, kH, host::HostFramebuffer::Format::RGBA32F));
    DeclaringFx fx;
    ASSERT_TRUE(fx.initGL(vp));
    ASSERT_TRUE(fx.frameSequence().effectPass().leanProgram().ready());

    struct Case {
        const char* what;
        float motionMode, motion, value;
        bool lean;
    };
    // The full program runs while the reveal is wanted, at a strength too small to show. Values are exact in
    // the state pass's half floats.
    const Case cases[] = {
        {"lean", 0.0f, 1.0f, 0.0625f, true},       {"full", 1.0f, 0.0011f, 0.125f, false},
        {"full again", 1.0f, 0.0011f, 0.1875f, false}, {"lean again", 0.0f, 1.0f, 0.25f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(fx.set("Motion_Mode", c.motionMode));
        ASSERT_TRUE(fx.set("Motion", c.motion));
        fx.step = c.value;
        ASSERT_TRUE(testpipe::processFrame(fx, &input, fb, vp));
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        ASSERT_EQ(fx.ranLean(), c.lean);
        const kit::ShaderProgram& running = fx.frameSequence().effectPass().drawProgram().program();
        EXPECT_EQ(fx.inUseAtDraw, static_cast<GLint>(running.id()));
        EXPECT_EQ(fx.drawLocation, running.location("ownDraw")) << "a location of the program in use";
        EXPECT_EQ(fx.unusedLocation, -1);

        const std::vector<float> px = fb.readRGBA32F();
        const auto at = [&](uint32_t x, int ch) { return px[(kH / 2 * kW + x) * 4 + static_cast<uint32_t>(ch)]; };
        EXPECT_NEAR(at(4, 0), c.value, 1e-3f) << "effect program, from the after-fields hook";
        EXPECT_NEAR(at(4, 1), 2.0f * c.value, 1e-3f) << "pre program";
        EXPECT_NEAR(at(4, 2), 3.0f * c.value, 1e-3f) << "state program";
        EXPECT_NEAR(at(kW - 4, 0), 4.0f * c.value, 1e-3f) << "effect program, by uniformLocation() in the hook";
    }
    fx.deInitGL();
    fb.release();
    input.release();
}

}  // namespace
