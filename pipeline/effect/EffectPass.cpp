#include "pipeline/effect/EffectPass.h"

#include "kit/FrameBindings.h"

namespace pipeline {

bool EffectPass::compile() {
    lean_ = false;
    studio3D_.resolve(effect_.plugin(), "Studio_3D");
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &maxDrawBuffers_);
    const EffectSources& sources = effect_.effectSources();
    const std::vector<std::string>& declared = effect_.declaredUniforms();
    if (!program_.compile(effect_.plugin(), sources.full, declared)) return false;
    return sources.lean.empty() || leanProgram_.compile(effect_.plugin(), sources.lean, declared);
}

void EffectPass::release() {
    program_.release();
    leanProgram_.release();
    lean_ = false;
}

void EffectPass::choose(const FrameParams& params, bool motionReveal) {
    const kit::Plugin& plugin = effect_.plugin();
    // The full program's own tests, on the values it would get; a value that is not a finite number keeps
    // the full program, which then does with it whatever it does.
    const float studio3D = studio3D_.exists() ? studio3D_.read(plugin, 1.0f) : 0.0f;
    bool lean = studio3D <= 0.001f;
    if (lean && motionReveal) {
        const float mode = params.motionMode.exists() ? params.motionMode.read(plugin, 1.0f) : fallback::kMotionMode;
        const float motion = params.motion.read(plugin, fallback::kMotion);
        lean = !(mode > 0.5f && motion > 0.001f);
    }
    lean_ = lean && leanProgram_.ready();
}

void EffectPass::readHookState(HostState& host) const {
    for (const HookKnown known : hooks_)
        if (known != HookKnown::Absent) {
            host.readOtherBuffers(maxDrawBuffers_);
            return;
        }
}

void EffectPass::afterFields(kit::FrameBindings& bindings, const HostState& host, const int hostViewport[4]) {
    if (!callHook(bindings, Hook::AfterFields)) return;
    effect_.unbindHookTextures(bindings);
    restoreAfterHook(bindings, host, hostViewport, nullptr, 0);
}

void EffectPass::run(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const EffectInputs& in, const HostState& host, const int hostViewport[4],
                     const RenderTarget* target) {
    const EffectProgram& program = drawProgram();
    const kit::Plugin& plugin = effect_.plugin();
    program.bind(bindings, plugin, in);
    // The effect's hooks run with this program in use; the frame's record is imposed again after each.
    const GLuint id = program.program().id();
    if (callHook(bindings, Hook::BeforeDraw)) restoreAfterHook(bindings, host, hostViewport, target, id);
    quad.draw();
    // A texture the before-draw hook bound comes off here whether or not the effect has an after-draw hook.
    const bool after = callHook(bindings, Hook::AfterDraw);
    const bool unbound = effect_.unbindHookTextures(bindings);
    if (after) restoreAfterHook(bindings, host, hostViewport, target, id);
    else if (unbound) bindings.forgetTextureUnit();
    program.unbindTextures(bindings, in);
    glUseProgram(0);
}

bool EffectPass::callHook(kit::FrameBindings& bindings, Hook hook) {
    HookKnown& known = hooks_[static_cast<int>(hook)];
    bool own = false;
    switch (hook) {
        case Hook::AfterFields: own = effect_.afterFieldsHook(bindings); break;
        case Hook::BeforeDraw: own = effect_.beforeDrawHook(bindings); break;
        case Hook::AfterDraw: own = effect_.afterDrawHook(bindings); break;
    }
    known = own ? HookKnown::Present : HookKnown::Absent;
    return own;
}

void EffectPass::restoreAfterHook(kit::FrameBindings& bindings, const HostState& host, const int hostViewport[4],
                                  const RenderTarget* target, GLuint program) {
    // The hook ran code the frame does not see: every binding and switch the frame relies on, set again
    // from what it knows. Into the plug-in's own target the host's state stays out.
    static const HostState kKeptOut;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(bindings.draw()));
    if (target) glViewport(0, 0, target->width(), target->height());
    else glViewport(hostViewport[0], hostViewport[1], hostViewport[2], hostViewport[3]);
    (target ? kKeptOut : host).impose();
    host.imposeOtherBuffers();
    glUseProgram(program);
    bindings.forgetTextureUnit();
}

}  // namespace pipeline
