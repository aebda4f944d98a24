/*
 * Turns an effect's own parameters and text, or its annotation description, into what the set-up
 * registers: the full parameter list, the assembled programs and the feature switches.
 * composeAnnotated passes the results of paramsOf, choicesOf and memoryOf to composeEffect.
 * composeEffect appends the standard block, applies overridden defaults and display names, decides
 * the motion and inertia switches and assembles the sources. mapCompilerLog turns the #line
 * numbers in a compiler log back into file names and lines.
 */
#include "framework/EffectComposition.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

#include "framework/ShaderAssembly.h"
#include "framework/StandardParams.h"

namespace framework {

namespace {

// A standard parameter with this effect's own default.
kit::Param withDefault(const kit::Param& p, float value) {
    // An option's default is a label index, so the float is truncated toward zero; a range keeps
    // the standard parameter's bounds and takes the new default without clamping it to them.
    if (p.kind() == kit::ParamKind::Option) return kit::ParamOption(p.name(), p.labels(), static_cast<int>(value));
    return kit::ParamRange(p.name(), value, {p.minimum(), p.maximum()});
}

// Writes a bound as a GLSL float literal: a result with no point or exponent gets ".0", so 3
// becomes "3.0", while 1e+06 is kept as it is.
std::string number(double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    std::string s = buf;
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

}  // namespace

ComposedEffect composeEffect(std::vector<kit::Param> ownParams, const std::string& effectText, const EffectChoices& choices,
                             pipeline::FrameFeatures features) {
    ComposedEffect out;
    // Clamped to the ten materials Auto may pick: 12 becomes 9 and -1 becomes 0.
    features.autoDebrisMaterial = std::clamp(choices.autoDebrisMaterial, 0, 9);
    // Read before ownParams is moved from. An own Motion_Sens leaves the standard motion
    // parameters out and turns both motion features off below.
    const bool ownMotionSens = hasOwnMotionSens(ownParams);
    out.params = std::move(ownParams);
    // Appended after the effect's own parameters. A StandardDefault of the same name replaces the
    // default, and the first one wins when a name is given twice.
    for (const kit::Param& p : standardParams(out.params, choices.offer3D, choices.maskDefaults)) {
        const auto own = std::find_if(choices.standardDefaults.begin(), choices.standardDefaults.end(),
                                      [&](const StandardDefault& d) { return d.name == p.name(); });
        out.params.push_back(own == choices.standardDefaults.end() ? p : withDefault(p, own->value));
    }
    for (kit::Param& p : out.params) p.setDisplayName(displayNameFor(p.name()));

    features.motionField = !ownMotionSens;
    features.motionReveal = !ownMotionSens;
    switch (choices.inertia) {
        case EffectDescription::Inertia::On: features.genericInertia = true; break;
        case EffectDescription::Inertia::Off: features.genericInertia = false; break;
        // With no explicit choice, any mention of bodyVel or inertia in the text, comments
        // included, turns generic inertia off.
        case EffectDescription::Inertia::ByWords: features.genericInertia = !handlesBodyMotion(effectText); break;
    }

    AssemblySwitches switches;
    switches.genericInertia = features.genericInertia;
    switches.motionReveal = features.motionReveal;
    switches.make3D = choices.offer3D;
    switches.preEnabled = features.pre.enabled;
    switches.stateEnabled = features.state.enabled;
    switches.declarations = choices.declarations;
    out.sources = assembleSources(effectText, switches);
    out.features = std::move(features);
    return out;
}

std::vector<kit::Param> paramsOf(const EffectDescription& d) {
    std::vector<kit::Param> out;
    for (const AnnotatedParam& p : d.params) {
        if (p.kind == AnnotatedParam::Kind::Option || p.kind == AnnotatedParam::Kind::Switch)
            out.push_back(kit::ParamOption(p.name, p.labels, static_cast<int>(p.defaultValue)));
        else
            out.push_back(kit::ParamRange(p.name, p.defaultValue, {p.minimum, p.maximum}));
    }
    return out;
}

EffectChoices choicesOf(const EffectDescription& d) {
    EffectChoices c;
    c.offer3D = d.offer3D;
    c.autoDebrisMaterial = d.autoDebrisMaterial;
    c.maskDefaults = d.maskDefaults;
    c.inertia = d.inertia;
    c.standardDefaults = d.standardDefaults;
    // A whole-number parameter and a switch read as what they show, whatever number the host sends; the
    // macro names itself, which the preprocessor does not expand again.
    for (const AnnotatedParam& p : d.params) {
        // For an integer Count from 1 to 8 this adds "#define Count clamp(floor(Count + 0.5), 1.0,
        // 8.0)", so a host value of 3.6 reads as 4.0 and 9.2 as 8.0.
        if (p.kind == AnnotatedParam::Kind::Integer)
            c.declarations += "#define " + p.name + " clamp(floor(" + p.name + " + 0.5), " + number(p.minimum) + ", " +
                              number(p.maximum) + ")\n";
        else if (p.kind == AnnotatedParam::Kind::Switch)
            c.declarations += "#define " + p.name + " (" + p.name + " > 0.5 ? 1.0 : 0.0)\n";
    }
    for (const AnnotatedPhase& ph : d.phases) c.declarations += "uniform float " + ph.uniform + ";\n";
    return c;
}

// Only the settings the description turns on are copied. History keeps FrameFeatures' defaults
// unless its depth is above zero.
pipeline::FrameFeatures memoryOf(const EffectDescription& d) {
    pipeline::FrameFeatures f;
    if (d.pre) {
        f.pre.enabled = true;
        f.pre.scale = d.preScale;
        f.pre.pixelBudget = d.preBudget;
        f.pre.fixedWidth = d.preWidth;
        f.pre.fixedHeight = d.preHeight;
    }
    if (d.state) {
        f.state.enabled = true;
        f.state.scale = d.stateScale;
        f.state.iterations = d.stateIterations;
    }
    if (d.historyDepth > 0) {
        f.history.depth = d.historyDepth;
        f.history.scale = d.historyScale;
        f.history.captureInterval = d.historyInterval;
    }
    return f;
}

ComposedEffect composeAnnotated(const EffectDescription& d, const std::string& effectText) {
    return composeEffect(paramsOf(d), effectText, choicesOf(d), memoryOf(d));
}

std::string mapCompilerLog(const std::string& log, const std::string& effectFile) {
    // Messages name a place as "<string>:<line>" at the start of a line or after a blank ("ERROR: 0:12:").
    std::string out;
    out.reserve(log.size() + 64);
    // A run of digits at a line's start or after a space, then ':' and at least one more digit, is
    // a place; every other character is copied unchanged.
    size_t i = 0;
    while (i < log.size()) {
        const bool atStart = i == 0 || log[i - 1] == '\n' || log[i - 1] == ' ';
        size_t digits = i;
        while (digits < log.size() && std::isdigit(static_cast<unsigned char>(log[digits]))) ++digits;
        size_t end = digits + 1;
        while (end < log.size() && std::isdigit(static_cast<unsigned char>(log[end]))) ++end;
        if (atStart && digits > i && digits < log.size() && log[digits] == ':' && end > digits + 1) {
            const long line = std::stol(log.substr(digits + 1, end - digits - 1));
            if (line > kWrapperLineBase) out += "(framework wrapper main):" + std::to_string(line - kWrapperLineBase);
            else if (line > kEffectLineBase) out += effectFile + ":" + std::to_string(line - kEffectLineBase);
            else out += "(framework library):" + std::to_string(line);
            i = end;
            continue;
        }
        out += log[i];
        ++i;
    }
    return out;
}

}  // namespace framework
