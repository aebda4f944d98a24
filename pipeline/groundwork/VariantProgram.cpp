/*
 * Compiles a variant program through the effect and draws one full-screen quad with it. draw()
 * makes the program current and binds the input and mask-field textures through scoped objects. It
 * then sets the uniforms from MemoryInputs and VariantExtras, binds the optional units by hand,
 * draws, and unbinds those units itself. compile() resolves uniform locations only after a
 * successful compile, and draw() relies on them.
 */
#include "pipeline/groundwork/VariantProgram.h"

#include "kit/Scoped.h"
#include "pipeline/groundwork/CreationCount.h"

namespace pipeline {

namespace {
void bindUnit(GLuint unitIndex, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + unitIndex);
    glBindTexture(GL_TEXTURE_2D, texture);
}

// Guards the texel size against a zero or negative side: 0 gives 1/1, a side of 640 gives 1/640.
float inverse(int side) { return 1.0f / static_cast<float>(side > 0 ? side : 1); }
}  // namespace

bool VariantProgram::compile(const EffectPort& effect, const std::string& source) {
    if (!effect.compileEffectVariant(program_, source)) return false;
    countGLCreation();
    uniforms_.resolve(program_);
    kit_.resolve(program_, effect.plugin().params());
    return true;
}

void VariantProgram::draw(const kit::ScreenQuad& quad, const MemoryInputs& in, const VariantExtras& x) const {
    const EffectUniforms& u = uniforms_;
    kit::ResettingProgram program(program_.id());
    if (in.plugin) kit_.set(*in.plugin);
    kit::ResettingTexture input(unit::kInput, in.input);
    kit::ResettingTexture mask(unit::kMaskField, in.maskField);
    u.bindSamplerUnits();
    glUniform2f(u.resolution, static_cast<float>(x.resolution.width), static_cast<float>(x.resolution.height));
    glUniform2f(u.maxUV, in.maxU, in.maxV);
    glUniform2f(u.fieldTexel, in.fieldTexelX, in.fieldTexelY);
    glUniform1f(u.beatClock, in.beatClock);
    // preTexel is set when asked for, or whenever a pre texture is given even if it is not bound.
    if (x.setPreTexel || x.preTex) glUniform2f(u.preTexel, inverse(x.preSize.width), inverse(x.preSize.height));
    if (x.stateTex) {
        glUniform2f(u.stateTexel, inverse(x.stateSize.width), inverse(x.stateSize.height));
        glUniform1f(u.stateDt, x.stateDt);
        glUniform1i(u.stateIter, x.stateIter);
    }

    // Optional units by hand; unit 1 is selected again so the scoped bindings unwind on their units.
    if (in.motionField) bindUnit(unit::kMotionField, in.motionField);
    // With bindPre and preTex 0, unit 4 is bound to texture 0, so the shader never samples what
    // was left on that unit.
    if (x.bindPre) bindUnit(unit::kPre, x.preTex);
    // The phys field is bound without condition, 0 included.
    bindUnit(unit::kPhysField, in.physField);
    if (x.stateTex) bindUnit(unit::kState, x.stateTex);
    glActiveTexture(GL_TEXTURE0 + unit::kMaskField);

    quad.draw();

    // Unbinds exactly the units bound above, under the same conditions, so no variant texture
    // stays on a unit after the pass.
    if (in.motionField) bindUnit(unit::kMotionField, 0);
    if (x.bindPre) bindUnit(unit::kPre, 0);
    bindUnit(unit::kPhysField, 0);
    if (x.stateTex) bindUnit(unit::kState, 0);
    glActiveTexture(GL_TEXTURE0 + unit::kMaskField);
}

}  // namespace pipeline
