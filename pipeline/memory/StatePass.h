// The state pass: the effect's memory from frame to frame (its fxState), in an RGBA16F ping-pong pair at
// the state size, written one or more times per frame. Forgotten (cleared to zero) on the first frame,
// after a pause of more than 1 s, when time goes back and when the pair is re-made. The effect pass reads
// the newest as stateTex.
#pragma once

#include "kit/FrameBindings.h"
#include "kit/ScreenQuad.h"
#include "pipeline/effect/EffectInputs.h"
#include "pipeline/effect/EffectProgram.h"
#include "pipeline/groundwork/PingPong.h"
#include "pipeline/memory/MemoryTiming.h"
#include "pipeline/records/FrameSizes.h"

namespace pipeline {

class StatePass {
public:
    // The effect's state variant, compiled behind the kit's prelude.
    bool compile(const kit::Plugin& plugin, const std::string& source, const std::vector<std::string>& declared) {
        return program_.compile(plugin, source, declared);
    }
    // Program, pair and clock; the recorded size returns to 0 x 0 and the selector to 0.
    void release();

    // The pair at `size` and this frame's stateDt from the host time `now`: re-made (and cleared) when the
    // size changed or it is missing, cleared on a restart. False when the pair cannot be made: no iteration
    // this frame, the next frame tries again. Leaves the viewport at the state size when it cleared.
    bool ensure(Size size, double now);

    // `iterations` passes, each reading the newest and writing the older target, then flipping, with what the
    // frame hands every program made from the effect text. `resolution` is the host viewport's size. With
    // `bindPre`, `pre` is given as preTex (0 while the pre target is missing: reads black) and preTexel set from
    // `preSize` when it is there. Leaves the viewport at the state size.
    void run(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const kit::Plugin& plugin, const EffectInputs& in, Size resolution,
             int iterations, bool bindPre, GLuint pre, Size preSize);

    // stateTex (the newest), stateTexel and stateDt for a later pass (texture 0 and no values without a pair).
    void giveTo(EffectInputs& in) const;

    bool exists() const { return size_.width > 0 && pair_.complete(); }
    const EffectProgram& program() const { return program_; }
    Size size() const { return size_; }
    float dt() const { return clock_.dt(); }
    const PingPong& pair() const { return pair_; }
    const StateClock& clock() const { return clock_; }

private:
    void clearPair();

    EffectProgram program_;
    PingPong pair_;
    Size size_;
    StateClock clock_;
};

}  // namespace pipeline
