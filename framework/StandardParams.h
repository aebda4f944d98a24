// The block of host parameters every effect on the framework gets after its own.
#pragma once

#include <string>
#include <vector>

#include "kit/Param.h"

namespace framework {

struct StandardParamsResult {
    bool motionParamsAdded = false;  // Motion_Mode, Motion, Motion_Sens, Motion_Decay
};

// True when `params` holds one named exactly "Motion_Sens".
bool hasOwnMotionSens(const std::vector<kit::Param>& params);

// The standard parameters, in registration order, for an effect with the given parameters so far.
// maskDefaults: 1 luma key, 2 whole frame, anything else person by alpha.
std::vector<kit::Param> standardParams(const std::vector<kit::Param>& ownParams, bool offer3D, int maskDefaults);

// A parameter's name with each underscore shown as a space.
std::string displayNameFor(const std::string& name);

}  // namespace framework
