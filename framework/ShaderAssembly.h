// Turns an effect's fragment text into complete effect, pre and state sources around the shader library.
// Pure text work, done once at construction.
#pragma once

#include <string>

#include "pipeline/records/EffectSources.h"

namespace framework {

struct AssemblySwitches {
    bool genericInertia = false;
    bool motionReveal = false;
    bool make3D = false;
    bool preEnabled = false;
    bool stateEnabled = false;
    // Lines put right before the effect's text in every program (the uniforms of its phases, the rounding of
    // its whole-number parameters); may be empty.
    std::string declarations;
};

// True when the effect text handles body motion itself ("bodyVel" or "inertia" anywhere in it).
bool handlesBodyMotion(const std::string& effectText);

// The seven-rule guarded-math rewrite.
std::string guardedMathRewrite(const std::string& text);
// First "void main()" -> "void fxMainViz()", then every "i_uv" -> "fxUV".
std::string mainProgramSubstitutions(const std::string& effectText);
// First "void main()" -> "void fxUnusedMainViz()".
std::string variantSubstitution(const std::string& effectText);

// Line numbers the #line directives around the effect's text start from: line 100012 of a compiler's
// message is line 12 of the effect's own file, 200000 + N line N of the framework's wrapper main(), anything
// below a line of the prelude or the library. (The source-string number the directives also set, 1 for the
// effect and 2 for the wrapper, is not reported reliably by every driver: the lines are.)
constexpr int kEffectLineBase = 100000;
constexpr int kWrapperLineBase = 200000;

// What the lean build puts between the effect's text and the wrapper main().
extern const char* const kLeanWrapperSteps;

pipeline::EffectSources assembleSources(const std::string& effectText, const AssemblySwitches& switches);

}  // namespace framework
