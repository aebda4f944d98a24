// Where the effect program (and the pre and state programs) take the framework's textures and values:
// the fixed texture units and the uniform locations, looked up once after linking.
#pragma once

#include "kit/Shader.h"

namespace pipeline {

namespace unit {
constexpr GLuint kInput = 0;
constexpr GLuint kMaskField = 1;
constexpr GLuint kMotionField = 3;
constexpr GLuint kPre = 4;
constexpr GLuint kPhysField = 5;
constexpr GLuint kRevealField = 6;
constexpr GLuint kState = 8;
constexpr GLuint kEcho0 = 9;  // to 12, newest first
constexpr GLuint kInertiaField = 15;
}  // namespace unit

struct EffectUniforms {
    GLint inputTexture = -1, maskField = -1, motionField = -1, preTex = -1, physField = -1, revealField = -1,
          stateTex = -1, inertiaField = -1;
    GLint echoTex[4] = {-1, -1, -1, -1};
    GLint maxUV = -1, fieldTexel = -1, resolution = -1, beatClock = -1, fxInertiaPre = -1;
    GLint echoAge = -1, echoCount = -1, stateTexel = -1, stateDt = -1, stateIter = -1, preTexel = -1;

    void resolve(const kit::ShaderProgram& program);
    // Points every sampler the program declares at its fixed unit; with the program in use.
    void bindSamplerUnits() const;
    // The same once after linking: uses the program, sets its samplers, leaves no program in use.
    void bindSamplerUnitsOnce(const kit::ShaderProgram& program) const;
};

}  // namespace pipeline
