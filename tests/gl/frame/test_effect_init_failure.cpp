// An effect whose text does not compile: GL initialisation fails, the compiler's log is printed after
// "Fragment Shader error: ", and the kit's clean-up leaves no GL object behind.
#include <gtest/gtest.h>

#include <string>

#include "framework/ZIRora.h"
#include "host/GLCensus.h"
#include "kit/Shader.h"
#include "tests/gl/ShaderHarness.h"
#include "tests/CaseName.h"

namespace {

// TextFx hands its text to setupEffect in the constructor with the fixed arguments true, 0, 0, so
// no GL work happens until initGL is called.
class TextFx : public framework::ZIRora {
public:
    explicit TextFx(const std::string& text) { setupEffect(text, true, 0, 0); }
};

// The field `what` labels a case in failure messages and, through testnames::ByWhat, in the test
// name; `text` is the effect source given to TextFx.
struct BrokenCase {
    const char* what;
    const char* text;
};

class BrokenEffect : public testing::TestWithParam<BrokenCase> {};

// The census is taken before the effect exists, so any GL object made by construction, by initGL
// or left behind by deInitGL shows up as a difference at the end. Stdout is captured only around
// initGL, so the prefix searched for comes from initialisation.
TEST_P(BrokenEffect, FailsInitialisationWithTheCompilerLog) {
    ASSERT_TRUE(testgl::ensureContext()) << "no GL context (is DISPLAY set?)";
    const host::GLCensus before = host::GLCensus::take();
    TextFx fx(GetParam().text);
    testing::internal::CaptureStdout();
    const bool ok = fx.initGL({0, 0, 64, 64});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok) << GetParam().what;
    const size_t at = out.find("Fragment Shader error: ");
    ASSERT_NE(at, std::string::npos) << out;
    // The value 23 is the length of "Fragment Shader error: ", so at least one character must
    // follow the prefix.
    EXPECT_GT(out.size(), at + 23) << "the compiler's log follows the prefix";
    // deInitGL runs although initGL failed; the census comparison then shows that the failed
    // initialisation and its clean-up left no object.
    fx.deInitGL();
    EXPECT_EQ(host::GLCensus::take(), before);
}

// Each entry of Values becomes one instance of the parameterised test.
INSTANTIATE_TEST_SUITE_P(
    Texts, BrokenEffect,
    testing::Values(BrokenCase{"entry point written with two blanks", "void  main() { fragColor = vec4(1.0); }\n"},
                    BrokenCase{"syntax error", "void main() { fragColor = vec4(1.0) }\n"},
                    BrokenCase{"unknown function", "void main() { fragColor = noSuchThing(i_uv); }\n"}),
    testnames::ByWhat());

// compile takes the vertex source first and the fragment source second. Only the vertex source
// refers to an undeclared name, so only the vertex prefix may appear in the output. The census
// must match even though compilation failed.
TEST(ShaderProgram, VertexErrorsCarryTheirOwnPrefixAndLeaveNoProgram) {
    ASSERT_TRUE(testgl::ensureContext()) << "no GL context (is DISPLAY set?)";
    const host::GLCensus before = host::GLCensus::take();
    kit::ShaderProgram program;
    testing::internal::CaptureStdout();
    const bool ok = program.compile("#version 410 core\nvoid main() { gl_Position = nothing; }\n",
                                    "#version 410 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ok);
    EXPECT_FALSE(program.ready());
    EXPECT_NE(out.find("Vertex Shader error: "), std::string::npos) << out;
    EXPECT_EQ(out.find("Fragment Shader error: "), std::string::npos) << out;
    EXPECT_EQ(host::GLCensus::take(), before);
}

// A text that compiles shows that deInitGL also undoes a successful initGL.
TEST(WorkingEffect, InitialisesAndCleansUpWithoutLeaving) {
    ASSERT_TRUE(testgl::ensureContext()) << "no GL context (is DISPLAY set?)";
    const host::GLCensus before = host::GLCensus::take();
    TextFx fx("void main() { fragColor = srcPM(i_uv / maxUV); }\n");
    EXPECT_TRUE(fx.initGL({0, 0, 64, 64}));
    fx.deInitGL();
    EXPECT_EQ(host::GLCensus::take(), before);
}

}  // namespace
