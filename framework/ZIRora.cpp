#include "framework/ZIRora.h"

#include <algorithm>

#include "framework/EffectAnnotations.h"
#include "framework/EffectComposition.h"

namespace framework {

ZIRora::ZIRora() { setInputFrameLimits(1, 1); }

ZIRora::~ZIRora() = default;

bool ZIRora::init() {
    if (frame_.init()) return true;
    reportFailedProgram();
    return false;
}

bool ZIRora::render(const kit::ProcessOpenGLStruct& frame) {
    if (phases_.count() > 0) {
        for (size_t i = 0; i < paramValues_.size(); ++i) paramValues_[i] = param(static_cast<uint32_t>(i))->value();
        phases_.advance(clock().deltaTime(), paramValues_.data(), static_cast<int>(paramValues_.size()));
        // A phase's uniform is a declared one: its handle is a row of every program's table, so this frame's
        // value reaches the pre, state and effect programs by the same path as a hook's.
        for (int i = 0; i < phases_.count(); ++i) setUniform(phases_.handle(i), static_cast<float>(phases_.value(i)));
    }
    return frame_.render(frame);
}

void ZIRora::clean() {
    frame_.clean();
    hookBindings_.release();
}

// By program name: from the after-fields hook no program is in use, and the value reaches every program
// made from the effect's text that reads the uniform.
void ZIRora::setUniform(int handle, float v) const {
    setDeclared(handle, [&](GLuint p, GLint at) { glProgramUniform1f(p, at, v); });
}

void ZIRora::setUniform(int handle, float a, float b) const {
    setDeclared(handle, [&](GLuint p, GLint at) { glProgramUniform2f(p, at, a, b); });
}

void ZIRora::setUniform(int handle, float a, float b, float c, float d) const {
    setDeclared(handle, [&](GLuint p, GLint at) { glProgramUniform4f(p, at, a, b, c, d); });
}

void ZIRora::setUniformInt(int handle, int v) const {
    setDeclared(handle, [&](GLuint p, GLint at) { glProgramUniform1i(p, at, v); });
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
    EffectChoices choices;
    choices.offer3D = offer3D;
    choices.autoDebrisMaterial = autoDebrisMaterial;
    choices.maskDefaults = maskDefaults;
    setup(effectText, choices);
}

// Only after a failed initialisation: which program made from the text does not compile, with the driver's
// message on the lines of the effect's own file. Each program's fragment stage is compiled once more here,
// on its own, and deleted: no state is left behind.
void ZIRora::reportFailedProgram() const {
    const std::string file = fileName_.empty() ? std::string("the effect's text") : fileName_;
    const std::string prelude = kit::effectFragmentPrelude(params());
    const struct {
        const char* name;
        const std::string& source;
    } programs[] = {{"full", sources_.full}, {"lean", sources_.lean}, {"pre", sources_.pre}, {"state", sources_.state}};
    for (const auto& p : programs) {
        if (p.source.empty()) continue;
        std::string log;
        if (kit::fragmentCompilesAlone(prelude + p.source, log)) continue;
        kit::reportShaderError((std::string("Fragment Shader error: the ") + p.name + " program of " + file +
                                " does not compile:\n").c_str(),
                               mapCompilerLog(log, file));
        return;
    }
}

void ZIRora::setupAnnotated(const std::string& effectText, const std::string& fileName) {
    fileName_ = fileName;
    const EffectDescription d = readAnnotations(effectText).description;
    for (const kit::Param& p : paramsOf(d)) addParam(p);
    const pipeline::FrameFeatures memory = memoryOf(d);
    features_.pre = memory.pre;
    features_.state = memory.state;
    features_.history = memory.history;
    setup(effectText, choicesOf(d));
    for (const AnnotatedPhase& ph : d.phases) {
        int speed = -1;
        for (uint32_t i = 0; i < paramCount(); ++i)
            if (param(i)->name() == ph.speed) speed = static_cast<int>(i);
        phases_.add(declareUniform(ph.uniform), speed, ph.period);
    }
    paramValues_.assign(paramCount(), 0.0f);
}

void ZIRora::setup(const std::string& effectText, const EffectChoices& choices) {
    const uint32_t own = paramCount();
    ComposedEffect composed = composeEffect(params(), effectText, choices, features_);
    for (size_t i = own; i < composed.params.size(); ++i) addParam(composed.params[i]);
    for (uint32_t i = 0; i < paramCount(); ++i) param(i)->setDisplayName(composed.params[i].displayName());
    sources_ = std::move(composed.sources);
    features_ = std::move(composed.features);
}

}  // namespace framework
