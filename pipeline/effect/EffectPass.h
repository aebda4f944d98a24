// The home of the effect pass: the effect program and its lean build, the choice between them made once per
// frame, the pass itself (the framework's values and textures bound through EffectProgram, one draw) and the
// effect's hooks around the frame, with what each may have changed put back. The frame decides where the
// pass draws and what it is handed; the effect is reached through its port.
#pragma once

#include <string>

#include "kit/FrameBindings.h"
#include "kit/ScreenQuad.h"
#include "pipeline/effect/EffectInputs.h"
#include "pipeline/effect/EffectProgram.h"
#include "pipeline/groundwork/RenderTarget.h"
#include "pipeline/groundwork/ScopedPassState.h"
#include "pipeline/records/EffectPort.h"
#include "pipeline/records/FrameParams.h"

namespace pipeline {

class EffectPass {
public:
    // The effect outlives the pass: it owns the frame sequence that owns this.
    explicit EffectPass(EffectPort& effect) : effect_(effect) {}
    EffectPass(const EffectPass&) = delete;
    EffectPass& operator=(const EffectPass&) = delete;

    // Initialise hook, before every other program: the effect program and, when the effect has one, its lean
    // build, from the effect's sources. Either failing fails (the compiler's log reported).
    bool compile();
    // Clean-up hook.
    void release();

    // Once per frame, before the first hook: the lean build runs when it draws what the full program would,
    // that is when neither the 3D conversion (Studio_3D above 0.001) nor the motion reveal applies.
    void choose(const FrameParams& params, bool motionReveal);
    bool leanFrame() const { return lean_; }
    // The program the effect pass runs in this frame.
    const EffectProgram& drawProgram() const { return lean_ ? leanProgram_ : program_; }
    const EffectProgram& fullProgram() const { return program_; }
    const EffectProgram& leanProgram() const { return leanProgram_; }

    // At the frame's start, with its other questions: the draw buffers only an effect's own hook can reach,
    // read into `host` unless the effect is known to have no hook (two questions a buffer past the passes').
    void readHookState(HostState& host) const;
    // The after-fields hook, then (when the effect has one) the host's state and bindings as the record says,
    // with the host's viewport and no program in use.
    void afterFields(kit::FrameBindings& bindings, const HostState& host, const int hostViewport[4]);
    // The pass: the draw program with `in`, the before-draw hook, one draw of `quad`, the after-draw hook,
    // the hooks' textures and everything bound unbound, no program in use. Into the framebuffer bound (the
    // host's when `target` is null, at `hostViewport`; else `target`, at its size).
    void run(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const EffectInputs& in, const HostState& host, const int hostViewport[4],
             const RenderTarget* target);

private:
    enum class Hook { AfterFields, BeforeDraw, AfterDraw };
    // Calls one of the effect's extension points, the frame's bindings handed to the effect's hook
    // bindings for the call; true when the effect has a hook of its own there.
    bool callHook(kit::FrameBindings& bindings, Hook hook);
    // After an effect's own hook: the draw framebuffer, viewport, kept-out or host state, every other draw
    // buffer, program and selected unit the frame expects (calls only, no query).
    static void restoreAfterHook(kit::FrameBindings& bindings, const HostState& host, const int hostViewport[4],
                                 const RenderTarget* target, GLuint program);

    EffectPort& effect_;
    EffectProgram program_;
    EffectProgram leanProgram_;  // not ready when the effect has no lean build
    bool lean_ = false;
    ParamRef studio3D_;  // only the lean choice reads it
    GLint maxDrawBuffers_ = 8;
    // Whether the effect has a hook of its own at each extension point, learnt on the first call.
    enum class HookKnown { Unknown, Absent, Present };
    HookKnown hooks_[3] = {HookKnown::Unknown, HookKnown::Unknown, HookKnown::Unknown};
};

}  // namespace pipeline
