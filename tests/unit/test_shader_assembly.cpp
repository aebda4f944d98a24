// Effect shader assembly: the guarded-math rewrite, the main-program and variant substitutions, and the
// layout of the assembled Dadiri program.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "framework/ShaderAssembly.h"
#include "shaderlib/ShaderLibrary.h"

namespace dadiri {
// The Dadiri effect text, used as a real program by the detection, layout, lean-source and
// guarding tests.
extern const char* const kDadiri;
}

namespace {

using framework::AssemblySwitches;
using framework::assembleSources;
using framework::guardedMathRewrite;

// One input for guardedMathRewrite and its expected result. An out equal to in means nothing may
// change.
struct RewriteCase {
    const char* what;
    const char* in;
    const char* out;
};

// Together these cases fix the rule. One of the seven names gets its fx form only when no letter,
// digit, underscore or point precedes it, and when only spaces or tabs, not line breaks, stand
// before "(". Longer names such as inversesqrt and atanh stay, already prefixed names stay,
// comments are rewritten too, and log2 is not then matched again as log.
const RewriteCase kRewriteCases[] = {
    {"plain call", "x = pow(a, b);", "x = fxPow(a, b);"},
    {"space before the parenthesis", "x = pow (a, b);", "x = fxPow (a, b);"},
    {"tab before the parenthesis", "x = pow\t(a, b);", "x = fxPow\t(a, b);"},
    {"at the start of the text", "sqrt(x)", "fxSqrt(x)"},
    {"preceded by a letter", "mypow(a, b)", "mypow(a, b)"},
    {"preceded by a digit", "v2pow(a, b)", "v2pow(a, b)"},
    {"preceded by an underscore", "_pow(a, b)", "_pow(a, b)"},
    {"preceded by a point", "s.pow(a)", "s.pow(a)"},
    {"line break before the parenthesis", "x = pow\n(a, b);", "x = pow\n(a, b);"},
    {"name at the very end", "x = pow", "x = pow"},
    {"no parenthesis", "float pow2 = powder;", "float pow2 = powder;"},
    {"inversesqrt stays", "inversesqrt(x)", "inversesqrt(x)"},
    {"two-argument atan", "atan(y, x)", "fxAtan(y, x)"},
    {"hyperbolic atanh stays", "atanh(x)", "atanh(x)"},
    {"log2 not touched again by log", "log2(x) + log(y)", "fxLog2(x) + fxLog(y)"},
    {"all seven", "smoothstep(0.,1.,normalize(v).x)+sqrt(a)+pow(a,b)+atan(a)+log2(a)+log(a)",
     "fxSmoothstep(0.,1.,fxNormalize(v).x)+fxSqrt(a)+fxPow(a,b)+fxAtan(a)+fxLog2(a)+fxLog(a)"},
    {"already guarded names stay", "fxPow(a, b) + fxSmoothstep(a, b, c)", "fxPow(a, b) + fxSmoothstep(a, b, c)"},
    {"comments are not skipped", "// pow(x) here", "// fxPow(x) here"},
    {"nested", "sqrt(sqrt(x))", "fxSqrt(fxSqrt(x))"},
};

TEST(ShaderAssembly, GuardedMathRewrite) {
    for (const RewriteCase& c : kRewriteCases) EXPECT_EQ(guardedMathRewrite(c.in), c.out) << c.what;
}

// One input with two expected results: the main-program substitution and the variant substitution.
struct SubstitutionCase {
    const char* what;
    const char* in;
    const char* mainOut;
    const char* variantOut;
};

// Only the first "void main()" with a single space is renamed, to fxMainViz in the main program
// and fxUnusedMainViz in the variant. Every i_uv substring becomes fxUV in the main program, even
// inside longer names ("hi_uv2" gives "hfxUV2"). The variant leaves i_uv alone.
const SubstitutionCase kSubstitutionCases[] = {
    {"entry point", "void main()\n{ fragColor = srcPM(i_uv / maxUV); }",
     "void fxMainViz()\n{ fragColor = srcPM(fxUV / maxUV); }",
     "void fxUnusedMainViz()\n{ fragColor = srcPM(i_uv / maxUV); }"},
    {"only the first main", "void main() {} void main() {}", "void fxMainViz() {} void main() {}",
     "void fxUnusedMainViz() {} void main() {}"},
    {"two blanks stay a main", "void  main() {}", "void  main() {}", "void  main() {}"},
    {"i_uv inside longer names", "float hi_uv2 = ui_uvx;", "float hfxUV2 = ufxUVx;", "float hi_uv2 = ui_uvx;"},
    {"i_uv repeated", "i_uvi_uv", "fxUVfxUV", "i_uvi_uv"},
};

TEST(ShaderAssembly, Substitutions) {
    for (const SubstitutionCase& c : kSubstitutionCases) {
        EXPECT_EQ(framework::mainProgramSubstitutions(c.in), c.mainOut) << c.what;
        EXPECT_EQ(framework::variantSubstitution(c.in), c.variantOut) << c.what;
    }
}

// A comment mentioning the body and inertia, or a bodyVel call, counts. A plain main and the
// Dadiri source do not.
TEST(ShaderAssembly, BodyMotionDetection) {
    EXPECT_TRUE(framework::handlesBodyMotion("// rides the body: inertia handled here\nvoid main() {}"));
    EXPECT_TRUE(framework::handlesBodyMotion("vec2 v = bodyVel(p);"));
    EXPECT_FALSE(framework::handlesBodyMotion("void main() { fragColor = vec4(0.0); }"));
    EXPECT_FALSE(framework::handlesBodyMotion(dadiri::kDadiri));
}

// The three feature switches are on. Pre and state keep their defaults, under which DadiriLayout
// expects empty pre and state sources.
AssemblySwitches dadiriSwitches() {
    AssemblySwitches s;
    s.genericInertia = true;
    s.motionReveal = true;
    s.make3D = true;
    return s;
}

// The full source starts with the three defines in this fixed order, then the shared globals and
// uniforms. The safe-math block follows verbatim, then the common library's header line.
TEST(ShaderAssembly, DadiriLayout) {
    const std::string text = dadiri::kDadiri;
    const pipeline::EffectSources src = assembleSources(text, dadiriSwitches());
    const std::string head =
        "#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 1\n"
        "vec2 fxUV = vec2(0.0);\nvec2 fxUV0 = vec2(0.0);\nuniform sampler2D revealField;\nuniform sampler2D inertiaField;\n"
        "uniform float fxInertiaPre;\n";
    // This is an ASSERT because the offsets below assume the head matched exactly.
    ASSERT_EQ(src.full.substr(0, head.size()), head);
    // compare at an offset checks that the safe-math block directly follows the head, without
    // copying it out.
    EXPECT_EQ(src.full.compare(head.size(), shaderlib::safeMathBlock().size(), shaderlib::safeMathBlock()), 0);
    const std::string rest = src.full.substr(head.size() + shaderlib::safeMathBlock().size());
    EXPECT_EQ(rest.rfind("// ---------------------------------------------------------------- ZevER common", 0), 0u);
    EXPECT_TRUE(src.pre.empty());
    EXPECT_TRUE(src.state.empty());

    // One entry point: the effect's main() became fxMainViz, the wrapper's main() remains.
    EXPECT_EQ(text.find("void main()"), text.rfind("void main()"));
    // The effect's entry point is present under its new name.
    EXPECT_NE(rest.find("void fxMainViz()"), std::string::npos);
    // Exactly one "void main()" remains, and it lies after fxMainViz, so it is the wrapper's.
    EXPECT_EQ(rest.find("void main()"), rest.rfind("void main()"));
    EXPECT_GT(rest.find("void main()"), rest.find("void fxMainViz()"));
}

TEST(ShaderAssembly, FeatureLinesFollowSwitches) {
    AssemblySwitches off;
    // With default switches all three defines read 0, in the same order. rfind(..., 0) == 0 is a
    // prefix check.
    const std::string e = assembleSources("void main() {}", off).full;
    EXPECT_EQ(e.rfind("#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 0\n#define FX_MOTION_REVEAL 0\n", 0), 0u);
}

// The pre source has its own head: FX_PRE, the fxUV globals and revealField, but no inertia
// uniforms. The effect text in it is guarded, and the effect's main is renamed by the variant
// substitution. Its own main clamps fxPre to ±65000, while the state program clamps to [0, 65000].
TEST(ShaderAssembly, PreAndStateSources) {
    AssemblySwitches s;
    s.preEnabled = true;
    s.stateEnabled = true;
    const std::string text = "vec4 fxPre(vec2 p) { return vec4(pow(p.x, 2.0)); }\nvoid main() { x = i_uv; }\n";
    const pipeline::EffectSources src = assembleSources(text, s);
    const std::string preHead = "#define FX_PRE 1\nvec2 fxUV = vec2(0.0);\nvec2 fxUV0 = vec2(0.0);\nuniform sampler2D revealField;\n";
    ASSERT_EQ(src.pre.substr(0, preHead.size()), preHead);
    EXPECT_EQ(src.pre.compare(preHead.size(), shaderlib::safeMathBlock().size(), shaderlib::safeMathBlock()), 0);
    EXPECT_NE(src.pre.find("vec4(fxPow(p.x, 2.0))"), std::string::npos);
    // The variant keeps i_uv, so the effect's unused main still compiles beside the pre program's
    // own main.
    EXPECT_NE(src.pre.find("void fxUnusedMainViz() { x = i_uv; }"), std::string::npos);
    EXPECT_NE(src.pre.find("fragColor = clamp(fxPre(i_uv / maxUV), vec4(-65000.0), vec4(65000.0));"),
              std::string::npos);
    EXPECT_EQ(src.state.rfind("#define FX_STATE 1\nvec2 fxUV = vec2(0.0);\n", 0), 0u);
    EXPECT_NE(src.state.find("fragColor = clamp(fxState(i_uv / maxUV), vec4(0.0), vec4(65000.0));"),
              std::string::npos);
}

// The lean effect source is the effect source with the wrapper's two steps switched off right before the
// wrapper, nothing else: the library and the effect's own text (which may test FX_MAKE_3D or
// FX_MOTION_REVEAL) compile exactly as in the full program. An effect program with neither step gets none.
TEST(ShaderAssembly, LeanSourceSwitchesOffOnlyTheWrappersSteps) {
    // The wrapper's text starts where its lines are numbered apart from the effect's.
    const std::string wrapperStart = "\n#line 200001 2\n\n// ---------------------------------------------------------------- ZIRora wrapper";
    // A minimal effect that tests FX_MAKE_3D and FX_MOTION_REVEAL itself, so the lean source must
    // leave those defines as the full program has them.
    const std::string ownTests = "void main()\n{\n#if FX_MAKE_3D\n    fragColor = vec4(1.0);\n#endif\n"
                                 "#if FX_MOTION_REVEAL\n    fragColor = vec4(0.5);\n#endif\n}\n";
    // Three combinations with at least one step on. Both off is checked after the loop.
    struct Case {
        bool make3D, reveal;
    };
    for (const std::string& text : {std::string(dadiri::kDadiri), ownTests})
        for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
            AssemblySwitches s = dadiriSwitches();
            s.make3D = c.make3D;
            s.motionReveal = c.reveal;
            const pipeline::EffectSources src = assembleSources(text, s);
            // The lean source must equal the full one with kLeanWrapperSteps inserted exactly at
            // the wrapper marker.
            const size_t at = src.full.find(wrapperStart);
            ASSERT_NE(at, std::string::npos);
            std::string expected = src.full;
            expected.insert(at, framework::kLeanWrapperSteps);
            EXPECT_EQ(src.lean, expected) << "3D " << c.make3D << ", reveal " << c.reveal;
            // The feature lines the effect's text sees are the full program's.
            const size_t lines = src.full.find("vec2 fxUV = vec2(0.0);");
            // Everything before the fxUV declaration, meaning the feature defines, is identical in
            // both sources.
            EXPECT_EQ(src.lean.substr(0, lines), src.full.substr(0, lines));
        }
    AssemblySwitches neither = dadiriSwitches();
    neither.make3D = false;
    neither.motionReveal = false;
    // With neither step on there is nothing to switch off, so no lean source is produced.
    EXPECT_TRUE(assembleSources(dadiri::kDadiri, neither).lean.empty());
}

// Every call of the seven built-ins after the safe-math block is guarded, the library and the wrapper
// included.
TEST(ShaderAssembly, NoUnguardedCallOutsideSafeMath) {
    // The safe-math block is cut out below, because it is the only place the raw built-ins may
    // appear.
    const std::string effect = assembleSources(dadiri::kDadiri, dadiriSwitches()).full;
    const size_t at = effect.find(shaderlib::safeMathBlock());
    ASSERT_NE(at, std::string::npos);
    const std::string outside = effect.substr(0, at) + effect.substr(at + shaderlib::safeMathBlock().size());
    // This follows the rewrite rule: start of text or a character outside letters, digits,
    // underscore and point, then a name, then spaces or tabs, then "(".
    const std::regex call(R"((^|[^A-Za-z0-9_.])(smoothstep|normalize|sqrt|pow|atan|log2|log)[ \t]*\()");
    std::smatch m;
    // On failure, m holds the first unguarded call found.
    EXPECT_FALSE(std::regex_search(outside, m, call)) << "unguarded: " << m.str();
    // The wrapper and library really do use the guarded forms.
    EXPECT_NE(outside.find("fxSqrt(float(k) / 8.0)"), std::string::npos);
    EXPECT_NE(outside.find("fxSmoothstep(0.0015, 0.005, l)"), std::string::npos);
}

}  // namespace
