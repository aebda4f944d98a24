// The effect memory an effect can switch on: the echo history, the pre pass and the state pass, each in
// its own segment of the frame after the analysis passes, and their textures in the effect pass. A service
// that is off compiles nothing, makes nothing and binds nothing.
#pragma once

#include "kit/FrameBindings.h"
#include "pipeline/effect/EffectInputs.h"
#include "pipeline/memory/EchoHistory.h"
#include "pipeline/records/EffectPort.h"
#include "pipeline/records/FrameFeatures.h"
#include "pipeline/records/FrameParams.h"
#include "pipeline/records/FrameTiming.h"
#include "pipeline/records/FrameValues.h"
#include "pipeline/groundwork/ScopedPassState.h"
#include "pipeline/memory/PrePass.h"
#include "pipeline/memory/StatePass.h"

namespace pipeline {

class EffectMemory {
public:
    // Both outlive it: the effect that owns the frame sequence.
    EffectMemory(const EffectPort& effect, const FrameFeatures& features) : effect_(effect), features_(features) {}
    EffectMemory(const EffectMemory&) = delete;
    EffectMemory& operator=(const EffectMemory&) = delete;

    // Initialise hook: the state, pre and echo capture programs of the services that are on, in that
    // order. The first compile failure fails.
    bool compile();
    // Clean-up hook: programs, targets, recorded sizes, the write index and the last times.
    void release();

    // The "hist", "pre" and "state" segments, with the frame's inputs of every program made from the effect
    // text (built once, after the fields segment). Each keeps the state of the frame's record `host` out of
    // its passes and restores the host viewport.
    void runHistory(kit::FrameBindings& bindings, const EffectInputs& in, const FrameValues& f, const HostState& host);
    void runPre(kit::FrameBindings& bindings, const EffectInputs& in, const FrameValues& f, const HostState& host);
    void runState(kit::FrameBindings& bindings, const EffectInputs& in, const FrameValues& f, const HostState& host);

    // The textures and values of each service that is on, for the effect pass (texture 0, black, while its
    // targets are missing).
    void giveTo(EffectInputs& in) const;

    const EchoHistory& echo() const { return echo_; }
    const PrePass& pre() const { return pre_; }
    const StatePass& state() const { return state_; }

private:
    bool historyOn() const { return features_.history.depth > 0; }
    bool preReady() const { return features_.pre.enabled && pre_.exists(); }

    const EffectPort& effect_;
    const FrameFeatures& features_;
    ParamRef delay_;
    EchoHistory echo_;
    PrePass pre_;
    StatePass state_;
};

}  // namespace pipeline
