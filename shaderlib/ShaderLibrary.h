// The GLSL texts every effect program is compiled with, embedded at build time.
#pragma once

#include <string>

namespace shaderlib {

// The guarded math functions fxPow, fxSqrt, fxLog, fxLog2, fxAtan, fxNormalize, fxSmoothstep.
const std::string& safeMathBlock();
// The library, in its fixed order, opening with the "ZevER common" rule line.
const std::string& libraryText();

}  // namespace shaderlib
