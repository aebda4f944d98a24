#include "framework/ZIRora.h"

#include <algorithm>

#include "framework/ShaderAssembly.h"
#include "framework/StandardParams.h"

namespace framework {

ZIRora::ZIRora() { setInputFrameLimits(1, 1); }

ZIRora::~ZIRora() = default;

bool ZIRora::init() {
    if (!frame_.init()) return false;
    // The pre and state programs exist now: a declared uniform is found in each that uses it.
    const pipeline::EffectPass& pass = frame_.effectPass();
    hookBindings_.resolve({&pass.fullProgram().program(), &pass.leanProgram().program(),
                           &frame_.memory().pre().program().program(), &frame_.memory().state().program().program()});
    return true;
}

void ZIRora::clean() {
    frame_.clean();
    hookBindings_.release();
}

// By program name: from the after-fields hook no program is in use, and the value reaches every program
// made from the effect's text that reads the uniform.
void ZIRora::setUniform(int handle, float v) const {
    hookBindings_.forEachUse(handle, [&](GLuint p, GLint at) { glProgramUniform1f(p, at, v); });
}

void ZIRora::setUniform(int handle, float a, float b) const {
    hookBindings_.forEachUse(handle, [&](GLuint p, GLint at) { glProgramUniform2f(p, at, a, b); });
}

void ZIRora::setUniform(int handle, float a, float b, float c, float d) const {
    hookBindings_.forEachUse(handle, [&](GLuint p, GLint at) { glProgramUniform4f(p, at, a, b, c, d); });
}

void ZIRora::setUniformInt(int handle, int v) const {
    hookBindings_.forEachUse(handle, [&](GLuint p, GLint at) { glProgramUniform1i(p, at, v); });
}

void ZIRora::EnablePre(float scale, double pixelBudget, int fixedWidth, int fixedHeight) {
    pipeline::PreSettings& pre = features_.pre;
    pre.enabled = true;
    pre.scale = scale;
    pre.pixelBudget = pixelBudget;
    pre.fixedWidth = std::max(0, fixedWidth);
    pre.fixedHeight = std::max(0, fixedHeight);
}

void ZIRora::EnableState(float scale, int iterations) {
    pipeline::StateSettings& state = features_.state;
    state.enabled = true;
    state.scale = scale;
    state.iterations = std::max(1, iterations);
}

void ZIRora::EnableHistory(int depth, float scale, float captureInterval) {
    pipeline::HistorySettings& history = features_.history;
    history.depth = std::clamp(depth, 1, 4);
    history.scale = scale;
    history.captureInterval = captureInterval;
}

void ZIRora::setupEffect(const std::string& effectText, bool offer3D, int autoDebrisMaterial, int maskDefaults) {
    features_.autoDebrisMaterial = std::clamp(autoDebrisMaterial, 0, 9);

    const bool ownMotionSens = hasOwnMotionSens(params());
    for (const kit::Param& p : standardParams(params(), offer3D, maskDefaults)) addParam(p);
    for (uint32_t i = 0; i < paramCount(); ++i) param(i)->setDisplayName(displayNameFor(param(i)->name()));

    features_.motionField = !ownMotionSens;
    features_.motionReveal = !ownMotionSens;
    features_.genericInertia = !handlesBodyMotion(effectText);

    AssemblySwitches switches;
    switches.genericInertia = features_.genericInertia;
    switches.motionReveal = features_.motionReveal;
    switches.make3D = offer3D;
    switches.preEnabled = features_.pre.enabled;
    switches.stateEnabled = features_.state.enabled;
    AssembledSources sources = assembleSources(effectText, switches);
    setFragmentShader(std::move(sources.effect));
    features_.leanSource = std::move(sources.effectLean);
    features_.preSource = std::move(sources.pre);
    features_.stateSource = std::move(sources.state);
}

}  // namespace framework
