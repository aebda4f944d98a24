#include "framework/ZIRora.h"

#include <algorithm>

#include "framework/StandardParams.h"

namespace framework {

ZIRora::ZIRora() { setInputFrameLimits(1, 1); }

ZIRora::~ZIRora() = default;

void ZIRora::EnablePre(float scale, double pixelBudget, int fixedWidth, int fixedHeight) {
    preEnabled_ = true;
    preScale_ = scale;
    prePixelBudget_ = pixelBudget;
    preFixedWidth_ = std::max(0, fixedWidth);
    preFixedHeight_ = std::max(0, fixedHeight);
}

void ZIRora::EnableState(float scale, int iterations) {
    stateEnabled_ = true;
    stateScale_ = scale;
    stateIterations_ = std::max(1, iterations);
}

void ZIRora::EnableHistory(int depth, float scale, float captureInterval) {
    historyDepth_ = std::clamp(depth, 1, 4);
    historyScale_ = scale;
    defaultCaptureInterval_ = captureInterval;
}

void ZIRora::setupEffect(const std::string& effectText, bool offer3D, int autoDebrisMaterial, int maskDefaults) {
    autoDebrisMaterial_ = std::clamp(autoDebrisMaterial, 0, 9);

    const bool ownMotionSens = hasOwnMotionSens(params());
    for (const kit::Param& p : standardParams(params(), offer3D, maskDefaults)) addParam(p);
    for (uint32_t i = 0; i < paramCount(); ++i) param(i)->setDisplayName(displayNameFor(param(i)->name()));

    motionField_ = !ownMotionSens;
    motionReveal_ = !ownMotionSens;
    genericInertia_ = !handlesBodyMotion(effectText);

    AssemblySwitches switches;
    switches.genericInertia = genericInertia_;
    switches.motionReveal = motionReveal_;
    switches.make3D = offer3D;
    switches.preEnabled = preEnabled_;
    switches.stateEnabled = stateEnabled_;
    AssembledSources sources = assembleSources(effectText, switches);
    setFragmentShader(std::move(sources.effect));
    preSource_ = std::move(sources.pre);
    stateSource_ = std::move(sources.state);
}

}  // namespace framework
