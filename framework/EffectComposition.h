// What an effect's set-up makes of its parameters and text: the full parameter list with the standard block,
// the assembled programs and the feature switches. Pure text work with no GL, shared by the plug-in's set-up,
// the build's checker (framework/effectgen) and fxview.
#pragma once

#include <string>
#include <vector>

#include "framework/EffectAnnotations.h"
#include "kit/Param.h"
#include "pipeline/records/EffectSources.h"
#include "pipeline/records/FrameFeatures.h"

namespace framework {

struct EffectChoices {
    bool offer3D = true;
    int autoDebrisMaterial = 0;
    int maskDefaults = 0;
    EffectDescription::Inertia inertia = EffectDescription::Inertia::ByWords;
    std::vector<StandardDefault> standardDefaults;
    std::string declarations;  // put before the effect's text in every program
};

struct ComposedEffect {
    std::vector<kit::Param> params;  // the effect's own, then the standard ones; display names set
    pipeline::EffectSources sources;  // the four programs made from the text
    pipeline::FrameFeatures features;
};

// `features` brings the memory settings (pre, state, history); the rest of it is filled here.
ComposedEffect composeEffect(std::vector<kit::Param> ownParams, const std::string& effectText, const EffectChoices& choices,
                             pipeline::FrameFeatures features);

// An annotated effect: its own parameters, choices and memory settings from the description.
std::vector<kit::Param> paramsOf(const EffectDescription& d);
EffectChoices choicesOf(const EffectDescription& d);
pipeline::FrameFeatures memoryOf(const EffectDescription& d);
ComposedEffect composeAnnotated(const EffectDescription& d, const std::string& effectText);

// A compiler's message with the source-string numbers of the assembled program put back as names:
// "1:12" becomes "<effectFile>:12", "2:N" the framework's wrapper, "0:N" the library.
std::string mapCompilerLog(const std::string& log, const std::string& effectFile);

}  // namespace framework
