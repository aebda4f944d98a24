// The text the kit puts around an effect's fragment source: its vertex shader, and the prelude with one
// `uniform float` per parameter. Plain text, no GL: the build's shader check uses it too.
#pragma once

#include <string>
#include <vector>

#include "kit/Param.h"

namespace kit {

extern const char* const kEffectVertexShader;
// Prelude plus one `uniform float` per parameter, in parameter order.
std::string effectFragmentPrelude(const std::vector<Param>& params);

}  // namespace kit
