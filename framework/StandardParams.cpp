/*
 * Builds the standard host parameters appended after an effect's own, and the names parameters are
 * shown under. The four motion parameters appear only when the effect has no Motion_Sens of its
 * own. The order of the result is the registration order, so the indices of later parameters shift
 * with it.
 */
#include "framework/StandardParams.h"

#include <algorithm>

namespace framework {

using kit::ParamOption;
using kit::ParamRange;

bool hasOwnMotionSens(const std::vector<kit::Param>& params) {
    return std::any_of(params.begin(), params.end(), [](const kit::Param& p) { return p.name() == "Motion_Sens"; });
}

std::vector<kit::Param> standardParams(const std::vector<kit::Param>& ownParams, bool offer3D, int maskDefaults) {
    std::vector<kit::Param> out;
    if (!hasOwnMotionSens(ownParams)) {
        out.push_back(ParamOption("Motion_Mode", {"No Motion", "Motion"}, 0));
        out.push_back(ParamRange("Motion", 1.0f, {0.0f, 1.0f}));
        out.push_back(ParamRange("Motion_Sens", 0.6f, {0.0f, 1.0f}));
        out.push_back(ParamRange("Motion_Decay", 0.92f, {0.0f, 0.99f}));
    }
    if (offer3D) out.push_back(ParamRange("Studio_3D", 0.0f, {0.0f, 1.0f}));
    out.push_back(ParamRange("Debris", 0.35f, {0.0f, 1.0f}));
    out.push_back(ParamRange("Collide", 1.0f, {0.0f, 1.0f}));
    out.push_back(ParamRange("Ground", 1.0f, {0.0f, 1.0f}));
    out.push_back(ParamOption("Material",
                              {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light",
                               "Sparks", "Sand Dust", "Digital"},
                              0));
    out.push_back(ParamRange("Edge_Smooth", 0.8f, {0.0f, 1.0f}));
    out.push_back(ParamRange("Inertia", 1.0f, {0.0f, 2.0f}));
    // maskDefaults 2 makes Full Frame the Scope default and any other value Person. Only 1 picks
    // Luma Key as the mask source, so 1 gives a person found by luma key.
    out.push_back(ParamOption("Scope", {"Full Frame", "Person"}, maskDefaults == 2 ? 0 : 1));
    out.push_back(ParamOption("Mask_Source", {"Alpha (RodArara)", "Luma Key"}, maskDefaults == 1 ? 1 : 0));
    out.push_back(ParamRange("Luma_Key", 0.12f, {0.0f, 1.0f}));
    out.push_back(ParamOption("Render_Scale", {"Auto", "Full", "75%", "50%"}, 0));
    return out;
}

// Replaces every underscore, so Motion_Decay is shown as "Motion Decay".
std::string displayNameFor(const std::string& name) {
    std::string shown = name;
    std::replace(shown.begin(), shown.end(), '_', ' ');
    return shown;
}

}  // namespace framework
