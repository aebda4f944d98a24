/*
 * Looks up the uniform locations a linked effect, pre or state program declares, and points its
 * samplers at the fixed texture units from EffectUniforms.h. resolve() must run before either bind
 * call: every location starts at -1, and a -1 sampler is never sent. bindSamplerUnitsOnce puts the
 * program in use around bindSamplerUnits.
 */
#include "pipeline/groundwork/EffectUniforms.h"

#include "kit/Scoped.h"

namespace pipeline {

// A name the program does not declare, or does not use, comes back as -1 here.
void EffectUniforms::resolve(const kit::ShaderProgram& p) {
    inputTexture = p.location("inputTexture");
    maskField = p.location("maskField");
    motionField = p.location("motionField");
    preTex = p.location("preTex");
    physField = p.location("physField");
    revealField = p.location("revealField");
    stateTex = p.location("stateTex");
    inertiaField = p.location("inertiaField");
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

namespace {
// A sampler the program does not use (-1) is not sent.
void setUnit(GLint location, GLuint unitIndex) {
    if (location >= 0) glUniform1i(location, static_cast<GLint>(unitIndex));
}
}  // namespace

void EffectUniforms::bindSamplerUnits() const {
    setUnit(inputTexture, unit::kInput);
    setUnit(maskField, unit::kMaskField);
    setUnit(motionField, unit::kMotionField);
    setUnit(preTex, unit::kPre);
    setUnit(physField, unit::kPhysField);
    setUnit(revealField, unit::kRevealField);
    setUnit(stateTex, unit::kState);
    // The four echo samplers take consecutive units from kEcho0: for example, echoTex[2] goes to
    // unit 9 + 2 = 11.
    for (GLuint i = 0; i < 4; ++i) setUnit(echoTex[i], unit::kEcho0 + i);
    setUnit(inertiaField, unit::kInertiaField);
}

void EffectUniforms::bindSamplerUnitsOnce(const kit::ShaderProgram& program) const {
    // A program that is not ready is skipped, so nothing is put in use and no uniform is sent.
    if (!program.ready()) return;
    kit::ResettingProgram use(program.id());
    bindSamplerUnits();
}

}  // namespace pipeline
