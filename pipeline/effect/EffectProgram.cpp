/*
 * Compiles one program from the effect text and resolves its uniform table, then on each draw puts
 * the program in use, sends the clock, beat, parameter and framework values and binds the given
 * textures on their fixed units. compile() releases first, so a failed compile leaves no program
 * and no stale locations. bind() and unbindTextures() apply the same test to each sampler, so with
 * the same `in` the second unbinds exactly what the first bound; draw() wraps one quad draw
 * between them.
 */
#include "pipeline/effect/EffectProgram.h"

#include "kit/FrameBindings.h"
#include "pipeline/groundwork/CreationCount.h"

namespace pipeline {

bool EffectProgram::compile(const kit::Plugin& plugin, const std::string& source,
                            const std::vector<std::string>& declared) {
    release();
    if (!kit::compileBehindPrelude(program_, plugin.params(), source)) return false;
    countGLCreation();
    // Locations are looked up only after a successful link; the order of `declared` fixes each
    // declared uniform's handle as its row.
    uniforms_.resolve(program_, plugin.params(), declared);
    return true;
}

void EffectProgram::release() {
    program_.release();
    uniforms_.forget();
}

void EffectProgram::bind(kit::FrameBindings& bindings, const kit::Plugin& plugin, const EffectInputs& in) const {
    glUseProgram(program_.id());
    const EffectUniforms& v = uniforms_;
    v.resolution.set(in.resolutionX, in.resolutionY);
    v.time.set(plugin.clock().time());
    v.deltaTime.set(plugin.clock().deltaTime());
    v.frame.setInt(plugin.clock().frame());
    v.bpm.set(plugin.bpm());
    v.phase.set(plugin.barPhase());
    const std::vector<kit::Param>& ps = plugin.params();
    // Parameter i's row is its position in plugin.params(); a row of -1 marks a parameter the
    // program does not read, and no call is made for it.
    for (size_t i = 0; i < ps.size(); ++i) {
        const GLint at = v.param(i);
        if (at >= 0) glUniform1f(at, ps[i].value());
    }
    v.maxUV.set(in.maxU, in.maxV);
    v.fieldTexel.set(in.fieldTexelX, in.fieldTexelY);
    v.beatClock.set(in.beatClock);
    // An optional value that is not set is not sent, so the uniform keeps whatever value this
    // program last received.
    if (in.inertiaPre) v.fxInertiaPre.set(*in.inertiaPre);
    if (in.preTexel) v.preTexel.set(in.preTexel->x, in.preTexel->y);
    if (in.state) {
        v.stateTexel.set(in.state->texel.x, in.state->texel.y);
        v.stateDt.set(in.state->dt);
    }
    if (in.stateIter) v.stateIter.setInt(*in.stateIter);
    if (in.echo) {
        v.echoAge.set(in.echo->age[0], in.echo->age[1], in.echo->age[2], in.echo->age[3]);
        v.echoCount.setInt(in.echo->count);
    }
    // Units in rising order; the frame's record skips selecting a unit that is selected already.
    for (const SamplerPlace& p : kSamplerPlaces) {
        // A unit is touched only when `in` gives the texture and the program reads the sampler;
        // both must hold.
        if (!in.gives(p.sampler) || !samples(p.sampler)) continue;
        bindings.selectTextureUnit(p.unit);
        glBindTexture(GL_TEXTURE_2D, in.texture(p.sampler));
    }
}

void EffectProgram::unbindTextures(kit::FrameBindings& bindings, const EffectInputs& in) const {
    // In falling order, so that unit 0 (the input's) comes last and stays selected.
    for (int i = kEffectSamplers - 1; i >= 0; --i) {
        const SamplerPlace& p = kSamplerPlaces[i];
        // The same two tests as in bind(), so a unit bind() skipped is not unbound here either.
        if (!in.gives(p.sampler) || !samples(p.sampler)) continue;
        bindings.selectTextureUnit(p.unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    // Selected even when no sampler was given, so unit 0 is always the selected unit afterwards.
    bindings.selectTextureUnit(0);
}

void EffectProgram::draw(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const kit::Plugin& plugin, const EffectInputs& in) const {
    bind(bindings, plugin, in);
    quad.draw();
    unbindTextures(bindings, in);
    glUseProgram(0);
}

}  // namespace pipeline
