// The frame sequence of one effect instance: everything a frame needs (frame state, field grid, passes,
// pool slots, the lazily compiled programs) and the three hooks the framework forwards to it.
// GL objects are made in the hooks only, never by construction or destruction.
#pragma once

#include <array>

#include "pipeline/debris/Debris.h"
#include "pipeline/diagnostics/PerfLog.h"
#include "kit/FFGLTypes.h"
#include "pipeline/fields/BodyPhysics.h"
#include "pipeline/memory/EffectMemory.h"
#include "pipeline/records/EffectPort.h"
#include "pipeline/effect/EffectPass.h"
#include "pipeline/fields/FieldGrid.h"
#include "pipeline/records/FrameFeatures.h"
#include "pipeline/records/FrameParams.h"
#include "pipeline/records/FrameState.h"
#include "pipeline/records/FrameValues.h"
#include "pipeline/fields/InertiaFilter.h"
#include "pipeline/frame/Frame.h"
#include "pipeline/frame/InputCheck.h"
#include "pipeline/fields/MaskField.h"
#include "pipeline/frame/OutputCopy.h"
#include "pipeline/fields/RevealField.h"
#include "pipeline/groundwork/ScopedPassState.h"
#include "pipeline/groundwork/SharedTargetPool.h"
#include "pipeline/fields/Stabilisation.h"

namespace pipeline {

class FrameSequence {
public:
    // Both outlive the sequence: the effect that owns it.
    FrameSequence(EffectPort& effect, const FrameFeatures& features) : effect_(effect), features_(features) {}
    FrameSequence(const FrameSequence&) = delete;
    FrameSequence& operator=(const FrameSequence&) = delete;

    // Initialise hook: parameters looked up, the effect program and its lean build, then the internal
    // programs compiled.
    bool init();
    // Render hook: one frame into the framebuffer the host has bound. False draws nothing.
    bool render(const kit::ProcessOpenGLStruct& frame);
    // Clean-up hook: every program, target and pool reference released; counters back to the start.
    void clean();
    // Read access, for tests and tools that look inside a running instance.
    const FrameState& frameState() const { return frameState_; }
    const FieldGrid& fieldGrid() const { return fieldGrid_; }
    const Stabilisation& stabilisation() const { return stabilisation_; }
    const RevealField& revealField() const { return revealField_; }
    const PoolSlot& scaledEffectSlot() const { return scaledSlot_; }
    const EffectMemory& memory() const { return memory_; }
    const debris::Debris& debris() const { return debris_; }
    const EffectPass& effectPass() const { return effectPass_; }
    // Every program made from the effect text: the effect program, its lean build, the pre and the state
    // program (one the effect has not, or that is not compiled, is not ready).
    std::array<const EffectProgram*, 4> effectPrograms() const {
        return {&effectPass_.fullProgram(), &effectPass_.leanProgram(), &memory_.pre().program(),
                &memory_.state().program()};
    }

private:
    // The steps of a frame, in the order render() runs them, with the frame open; each that keeps the
    // host's state out or hands it on gets the frame's record, each that binds gets its bindings record.
    bool renderSteps(Frame& frame, FrameValues& f);
    bool takeInput(const kit::ProcessOpenGLStruct& frame, FrameValues& f);
    void readMaskSettings(FrameValues& f) const;
    void sizeFrame(const HostState& host, FrameValues& f) const;
    void runStabSegment(kit::FrameBindings& bindings, FrameValues& f);
    bool prepareReveal();
    void runReveal(kit::FrameBindings& bindings);
    void runFieldsSegment(kit::FrameBindings& bindings, const FrameValues& f);
    void runPhysics(kit::FrameBindings& bindings, const FrameValues& f);
    EffectInputs frameInputs(const FrameValues& f);
    void chooseEffectTarget(const HostState& host, FrameValues& f);
    void runEffectPass(kit::FrameBindings& bindings, const HostState& host, const FrameValues& f, EffectInputs& in);
    void runOutputCopy(kit::FrameBindings& bindings, const FrameValues& f);
    void runDebris(kit::FrameBindings& bindings, const HostState& host, const FrameValues& f);
    static void restoreHostViewport(const FrameValues& f);

    float read(const ParamRef& p, float fallbackValue) const { return p.read(effect_.plugin(), fallbackValue); }
    const kit::ScreenQuad& quad() const { return effect_.screenQuad(); }

    EffectPort& effect_;
    const FrameFeatures& features_;

    FrameParams params_;
    uint32_t unitsUsed_ = 0;  // the texture units the last frame selected (bit n: unit n): asked about first
    EffectPass effectPass_{effect_};
    FrameState frameState_;
    InputCheck inputCheck_;
    FieldGrid fieldGrid_;
    MaskField maskField_;
    Stabilisation stabilisation_;
    RevealField revealField_;
    BodyPhysics physics_;
    InertiaFilter inertiaFilter_;
    OutputCopy outputCopy_;
    EffectMemory memory_{effect_, features_};
    PoolSlot scaledSlot_;
    debris::Debris debris_;  // holds the debris effect target's pool slot
    diagnostics::PerfLog perfLog_;
    bool timerAttached_ = false;  // counted by the pass timer as an instance on this context
};

}  // namespace pipeline
