#include "framework/ShaderAssembly.h"

#include <cstddef>
#include <initializer_list>
#include <string>

#include "shaderlib/ShaderLibrary.h"

namespace framework {

// Embedded from wrapper_main.glsl, pre_main.glsl and state_main.glsl.
extern const char* const kWrapperMain;
extern const char* const kPreMain;
extern const char* const kStateMain;

namespace {

struct Rule {
    const char* name;
    const char* replacement;
};

// In this order: "log2" must be rewritten before "log" sees it.
constexpr Rule kGuardRules[] = {
    {"smoothstep", "fxSmoothstep"}, {"normalize", "fxNormalize"}, {"sqrt", "fxSqrt"}, {"pow", "fxPow"},
    {"atan", "fxAtan"},             {"log2", "fxLog2"},           {"log", "fxLog"},
};

bool isAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Preceded by nothing, or by a character that cannot be part of an identifier or a member access.
bool boundaryBefore(const std::string& text, size_t at) {
    if (at == 0) return true;
    const char c = text[at - 1];
    return !isAsciiAlnum(c) && c != '.' && c != '_';
}

// Spaces or tabs, then "(". A line break in between does not count.
bool callFollows(const std::string& text, size_t at) {
    size_t i = at;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    return i < text.size() && text[i] == '(';
}

void applyRule(std::string& text, const Rule& rule) {
    const std::string name = rule.name;
    const std::string replacement = rule.replacement;
    size_t pos = 0;
    while ((pos = text.find(name, pos)) != std::string::npos) {
        const size_t end = pos + name.size();
        if (boundaryBefore(text, pos) && end < text.size() && callFollows(text, end)) {
            text.replace(pos, name.size(), replacement);
            pos += replacement.size();
        } else {
            pos += 1;
        }
    }
}

std::string replaceFirst(const std::string& text, const std::string& from, const std::string& to) {
    std::string out = text;
    const size_t at = out.find(from);
    if (at != std::string::npos) out.replace(at, from.size(), to);
    return out;
}

std::string replaceAll(const std::string& text, const std::string& from, const std::string& to) {
    std::string out = text;
    size_t pos = 0;
    while ((pos = out.find(from, pos)) != std::string::npos) {
        out.replace(pos, from.size(), to);
        pos += to.size();
    }
    return out;
}

std::string featureLines(const AssemblySwitches& s) {
    return std::string("#define FX_GENERIC_INERTIA ") + (s.genericInertia ? "1" : "0") +
           "\n#define FX_MAKE_3D " + (s.make3D ? "1" : "0") +
           "\n#define FX_MOTION_REVEAL " + (s.motionReveal ? "1" : "0");
}

// Block 2 of the effect program: starts with a line break that ends the last feature line.
const char* const kFrameworkGlobals =
    "\n"
    "vec2 fxUV = vec2(0.0);\n"
    "vec2 fxUV0 = vec2(0.0);\n"
    "uniform sampler2D revealField;\n"
    "uniform sampler2D inertiaField;\n"
    "uniform float fxInertiaPre;\n";

const char* const kVariantGlobals =
    "vec2 fxUV = vec2(0.0);\n"
    "vec2 fxUV0 = vec2(0.0);\n"
    "uniform sampler2D revealField;\n";

// Around the effect's text: its lines keep their own numbers in every compiler message.
const char* const kEffectStart = "\n#line 100001 1\n";
const char* const kEffectEnd = "\n#line 200001 2\n";

std::string join(std::initializer_list<std::string> blocks) {
    std::string out;
    for (const std::string& b : blocks) out += b;
    return out;
}

// The pre and state sources differ only in their define and their main().
std::string variantSource(const char* defineLine, const std::string& effectText, const std::string& declarations,
                          const char* variantMain) {
    return join({
        defineLine,
        kVariantGlobals,
        shaderlib::safeMathBlock(),
        guardedMathRewrite(shaderlib::libraryText() + declarations + kEffectStart + variantSubstitution(effectText) +
                           kEffectEnd + variantMain),
    });
}

}  // namespace

// Put between the effect's text and the wrapper in the lean build: the effect's own text and the library
// still see the feature lines of the full program, only the wrapper leaves its two steps out.
const char* const kLeanWrapperSteps =
    "\n"
    "#undef FX_MAKE_3D\n"
    "#define FX_MAKE_3D 0\n"
    "#undef FX_MOTION_REVEAL\n"
    "#define FX_MOTION_REVEAL 0\n";

bool handlesBodyMotion(const std::string& effectText) {
    return effectText.find("bodyVel") != std::string::npos || effectText.find("inertia") != std::string::npos;
}

std::string guardedMathRewrite(const std::string& text) {
    std::string out = text;
    for (const Rule& rule : kGuardRules) applyRule(out, rule);
    return out;
}

std::string mainProgramSubstitutions(const std::string& effectText) {
    return replaceAll(replaceFirst(effectText, "void main()", "void fxMainViz()"), "i_uv", "fxUV");
}

std::string variantSubstitution(const std::string& effectText) {
    return replaceFirst(effectText, "void main()", "void fxUnusedMainViz()");
}

pipeline::EffectSources assembleSources(const std::string& effectText, const AssemblySwitches& switches) {
    pipeline::EffectSources out;
    // Feature lines, globals and the safe-math block are never rewritten: the block keeps its built-ins.
    const std::string libraryAndEffect =
        shaderlib::libraryText() + switches.declarations + kEffectStart + mainProgramSubstitutions(effectText);
    const std::string head = join({featureLines(switches), kFrameworkGlobals, shaderlib::safeMathBlock()});
    out.full = head + guardedMathRewrite(libraryAndEffect + kEffectEnd + kWrapperMain);
    if (switches.make3D || switches.motionReveal) {
        // Everything the effect wrote compiles as in the full program (it may test FX_MAKE_3D or
        // FX_MOTION_REVEAL itself); only the wrapper's two steps are switched off, right before it.
        out.lean = head + guardedMathRewrite(libraryAndEffect + kLeanWrapperSteps + kEffectEnd + kWrapperMain);
    }
    if (switches.preEnabled) out.pre = variantSource("#define FX_PRE 1\n", effectText, switches.declarations, kPreMain);
    if (switches.stateEnabled) out.state = variantSource("#define FX_STATE 1\n", effectText, switches.declarations, kStateMain);
    return out;
}

}  // namespace framework
