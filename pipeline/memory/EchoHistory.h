// The echo history: up to four past input pictures in RGBA8 slots at the echo size, captured round-robin
// once per capture interval and refilled whole after a pause, a jump back in time or a re-creation. The
// effect pass reads them newest first as echoTex0 .. echoTex3 with their ages.
#pragma once

#include "kit/FrameBindings.h"
#include "kit/ScreenQuad.h"
#include "pipeline/effect/EffectInputs.h"
#include "pipeline/records/FrameSizes.h"
#include "pipeline/memory/MemoryTiming.h"
#include "pipeline/groundwork/PassProgram.h"
#include "pipeline/groundwork/RenderTarget.h"

namespace pipeline {

class EchoHistory {
public:
    bool compile();
    // Program and slots; the schedule starts over.
    void release();

    // Makes `depth` slots at `size` when the size changed or the first slot is missing (every slot is
    // then refilled by the next capture). False when a slot cannot be made: the recorded size is 0 x 0 and
    // the next frame tries again.
    bool ensure(Size size, int depth);

    struct Inputs {
        GLuint input = 0;  // premultiplied picture filling 0..maxUV of the texture
        float maxU = 1.0f, maxV = 1.0f;
        double now = 0.0;        // host seconds (code 20)
        float interval = 0.1f;   // seconds between captures
    };
    // This frame's capture, if one is due. Leaves the viewport at the echo size when it drew.
    void run(kit::FrameBindings& bindings, const kit::ScreenQuad& quad, const Inputs& in);

    // echoTex0 .. 3 (newest first), echoAge at host time `now` and echoCount for the effect pass (texture 0
    // and no values without slots).
    void giveTo(EffectInputs& in, double now) const;

    bool exists() const { return size_.width > 0; }
    Size size() const { return size_; }
    int depth() const { return depth_; }
    const RenderTarget& slot(int i) const { return slots_[i]; }
    const EchoSchedule& schedule() const { return schedule_; }

private:
    void releaseSlots();

    struct Uniforms : kit::UniformTable {
        kit::Sampler inputTexture{*this, "inputTexture", 0};
        kit::Uniform maxUV{*this, "maxUV"};
    };
    PassProgram program_;
    Uniforms u_;
    RenderTarget slots_[EchoSchedule::kMaxSlots];
    Size size_;
    int depth_ = 0;
    bool recreated_ = false;  // new slots not yet filled
    EchoSchedule schedule_;
};

}  // namespace pipeline
