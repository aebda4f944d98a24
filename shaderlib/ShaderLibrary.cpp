#include "shaderlib/ShaderLibrary.h"

namespace shaderlib {

// Embedded from the .glsl files of this folder (see CMakeLists.txt).
extern const char* const kSafeMath;
extern const char* const kCommonHead;
extern const char* const kNoiseColour;
extern const char* const kSourceMask;
extern const char* const kRelief;
extern const char* const kPremultiplied;
extern const char* const kBody3d;

const std::string& safeMathBlock() {
    static const std::string text = kSafeMath;
    return text;
}

const std::string& libraryText() {
    static const std::string text = [] {
        // Fixed order: every function is declared before its first use.
        const char* const parts[] = {
            kCommonHead,     // rule line, uniforms and accessors, PI/TAU, P-space helpers, rot2
            kNoiseColour,    // hashes, vnoise, snoise, fbm2, fbm3, luma
            kSourceMask,     // srcPM, srcRGB, maskAt, field
            kRelief,         // vol3D, vol3DPM, fieldGrad, grad4, hex
            kPremultiplied,  // outPM, safePM, over, closing rule
            kBody3d,         // bodyVelP, inertiaP, rimTube3, make3DPM, hudOver
        };
        std::string t;
        for (const char* p : parts) t += p;
        return t;
    }();
    return text;
}

}  // namespace shaderlib
