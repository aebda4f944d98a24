// Every program made from a correct effect's text compiles without a word from the driver: no warning of the
// framework's own (the variants' fxUV that nothing set), so whatever the log says is about the author's text.
// And a broken text's log names the effect's file and line.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "effects/dadiri/Dadiri.h"
#include "framework/EffectComposition.h"
#include "kit/Effect.h"
#include "tests/gl/ShaderHarness.h"

namespace {

// The driver keeps compiled shaders by their text and says nothing the second time: a new comment per call
// makes every compile a first one.
std::string compileLog(const std::string& fragment, bool& ok) {
    static unsigned calls = 0;
    const std::string unique = fragment + "\n// compile " + std::to_string(++calls) + " of process " +
                               std::to_string(reinterpret_cast<std::uintptr_t>(&calls) ^ static_cast<std::uintptr_t>(std::time(nullptr))) + "\n";
    const GLuint fs = glCreateShader(GL_FRAGMENT_SHADER);
    const char* text = unique.c_str();
    glShaderSource(fs, 1, &text, nullptr);
    glCompileShader(fs);
    GLint status = GL_FALSE;
    glGetShaderiv(fs, GL_COMPILE_STATUS, &status);
    ok = status == GL_TRUE;
    GLint len = 0;
    glGetShaderiv(fs, GL_INFO_LOG_LENGTH, &len);
    std::string log(static_cast<size_t>(len > 0 ? len : 1), '\0');
    glGetShaderInfoLog(fs, static_cast<GLsizei>(log.size()), nullptr, &log[0]);
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    glDeleteShader(fs);
    return log;
}

// An annotated effect with every program: full, lean, pre and state.
const char* const kEveryProgram = R"(//@ id TWRN
//@ name Warnings
//@ param Count int 1..8 = 3
//@ param Speed 0..2 = 1
//@ pre scale 0.5
//@ state
//@ phase Turn = Speed
vec4 fxPre(vec2 uv) { return vec4(uv, Count, Turn); }
vec4 fxState(vec2 uv) { return texture(stateTex, uv) * 0.5 + vec4(uv, 0.0, 1.0); }
void main()
{
    vec2 uv = i_uv / maxUV;
    fragColor = safePM(srcPM(uv) * Count / 8.0 + vec4(Turn));
}
)";

TEST(ProgramWarnings, CorrectEffectsCompileWithoutAWord) {
    ZI_REQUIRE_GL();
    const framework::AnnotationResult read = framework::readAnnotations(kEveryProgram);
    ASSERT_TRUE(read.ok());
    const framework::ComposedEffect fx = framework::composeAnnotated(read.description, kEveryProgram);
    const std::string prelude = kit::effectFragmentPrelude(fx.params);
    dadiri::Dadiri dadiri;
    const struct {
        const char* what;
        std::string source;
    } programs[] = {
        {"full", prelude + fx.sources.full},
        {"lean", prelude + fx.sources.lean},
        {"pre", prelude + fx.sources.pre},
        {"state", prelude + fx.sources.state},
        {"Dadiri", kit::effectFragmentPrelude(dadiri.params()) + dadiri.sources().full},
    };
    for (const auto& p : programs) {
        ASSERT_FALSE(p.source.empty()) << p.what;
        bool ok = false;
        const std::string log = compileLog(p.source, ok);
        EXPECT_TRUE(ok) << p.what << ":\n" << log;
        EXPECT_EQ(log.find("warning"), std::string::npos) << p.what << ":\n" << log;
    }
}

TEST(ProgramWarnings, BrokenTextIsReportedOnTheEffectsLines) {
    ZI_REQUIRE_GL();
    // With lines the framework puts before the text (a whole-number parameter, a phase) and without.
    const std::string broken = "float broken() { return clmap(1.0, 0.0, 1.0); }\n";
    const struct {
        std::string text;
        const char* line;
    } cases[] = {{kEveryProgram + broken, "warn.glsl:15"},
                 {"//@ id TPLN\n//@ name Plain\nvoid main()\n{\n    fragColor = vec4(1.0);\n}\n" + broken, "warn.glsl:7"},
                 {"//@ id TPLN\n//@ name Plain\nvoid main()\n{\n    fragColor = vec4(clmap(1.0, 0.0, 1.0));\n}\n", "warn.glsl:5"}};
    for (const auto& c : cases) {
        const framework::ComposedEffect fx = framework::composeAnnotated(framework::readAnnotations(c.text).description, c.text);
        bool ok = true;
        const std::string log = compileLog(kit::effectFragmentPrelude(fx.params) + fx.sources.full, ok);
        EXPECT_FALSE(ok);
        EXPECT_NE(framework::mapCompilerLog(log, "warn.glsl").find(c.line), std::string::npos) << log;
    }
}

}  // namespace
