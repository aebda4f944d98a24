/*
 * Caches the effect program's uniform locations by name and points each sampler at a fixed unit
 * from the unit namespace. resolve has to run after each successful link. bindSamplerUnits uses
 * glUniform1i, which acts on the program in use, so the effect program has to be current when it
 * runs.
 */
#include "pipeline/EffectUniforms.h"

namespace pipeline {

void EffectUniforms::resolve(const kit::ShaderProgram& p) {
    inputTexture = p.location("inputTexture");
    maskField = p.location("maskField");
    motionField = p.location("motionField");
    preTex = p.location("preTex");
    physField = p.location("physField");
    revealField = p.location("revealField");
    stateTex = p.location("stateTex");
    inertiaField = p.location("inertiaField");
    // The shader names the four echo samplers echoTex0 to echoTex3, and this code keeps their
    // locations in one array.
    echoTex[0] = p.location("echoTex0");
    echoTex[1] = p.location("echoTex1");
    echoTex[2] = p.location("echoTex2");
    echoTex[3] = p.location("echoTex3");
    maxUV = p.location("maxUV");
    fieldTexel = p.location("fieldTexel");
    resolution = p.location("resolution");
    beatClock = p.location("beatClock");
    fxInertiaPre = p.location("fxInertiaPre");
    echoAge = p.location("echoAge");
    echoCount = p.location("echoCount");
    stateTexel = p.location("stateTexel");
    stateDt = p.location("stateDt");
    stateIter = p.location("stateIter");
    preTexel = p.location("preTexel");
}

void EffectUniforms::bindSamplerUnits() const {
    glUniform1i(inputTexture, static_cast<GLint>(unit::kInput));
    glUniform1i(maskField, static_cast<GLint>(unit::kMaskField));
    glUniform1i(motionField, static_cast<GLint>(unit::kMotionField));
    glUniform1i(preTex, static_cast<GLint>(unit::kPre));
    glUniform1i(physField, static_cast<GLint>(unit::kPhysField));
    glUniform1i(revealField, static_cast<GLint>(unit::kRevealField));
    glUniform1i(stateTex, static_cast<GLint>(unit::kState));
    // The echo units follow each other from kEcho0, so echoTex[2] reads unit kEcho0 + 2.
    for (GLint i = 0; i < 4; ++i) glUniform1i(echoTex[i], static_cast<GLint>(unit::kEcho0) + i);
    glUniform1i(inertiaField, static_cast<GLint>(unit::kInertiaField));
}

}  // namespace pipeline
