// The state pass: the effect's memory from frame to frame (its fxState), in an RGBA16F ping-pong pair at
// the state size, written one or more times per frame. Forgotten (cleared to zero) on the first frame,
// after a pause of more than 1 s, when time goes back and when the pair is re-made. The effect pass reads
// the newest as stateTex.
#pragma once

#include "pipeline/memory/MemoryTiming.h"
#include "pipeline/groundwork/PingPong.h"
#include "pipeline/groundwork/VariantProgram.h"

namespace pipeline {

class StatePass {
public:
    // The effect's state variant, compiled behind the kit's prelude.
    bool compile(const EffectPort& effect, const std::string& source) { return program_.compile(effect, source); }
    // Program, pair and clock; the recorded size returns to 0 x 0 and the selector to 0.
    void release();

    // The pair at `size` and this frame's stateDt from the host time `now`: re-made (and cleared) when the
    // size changed or it is missing, cleared on a restart. False when the pair cannot be made: no iteration
    // this frame, the next frame tries again. Leaves the viewport at the state size when it cleared.
    bool ensure(Size size, double now);

    // `iterations` passes, each reading the newest and writing the older target, then flipping.
    // `resolution` is the host viewport's size. With `bindPre`, `pre` is bound as preTex (0 while the pre
    // target is missing: reads black) and preTexel set from `preSize` when it is there. Leaves the viewport
    // at the state size.
    void run(const kit::ScreenQuad& quad, const MemoryInputs& in, Size resolution, int iterations, bool bindPre,
             GLuint pre, Size preSize);

    // stateTex (the newest) on unit 8, stateTexel and stateDt, on the effect program in use (texture 0 and
    // no uniforms without a pair); leaves unit 8 active.
    void bindForEffect(const EffectUniforms& u) const;
    static void unbindFromEffect();

    bool exists() const { return size_.width > 0 && pair_.complete(); }
    const kit::ShaderProgram& program() const { return program_.program(); }
    Size size() const { return size_; }
    float dt() const { return clock_.dt(); }
    const PingPong& pair() const { return pair_; }
    const StateClock& clock() const { return clock_; }

private:
    void clearPair();

    VariantProgram program_;
    PingPong pair_;
    Size size_;
    StateClock clock_;
};

}  // namespace pipeline
