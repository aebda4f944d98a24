// One frame of one instance: made by the render hook when the frame has its input, gone when the frame ends.
// It owns what the frame learns of the host and what it changes for its own draws:
//   - the record of the host's state (HostState): draw framebuffer, viewport, the state kept out of the
//     internal passes, the polygon mode, and when asked for, what a blit skips and the draw buffers a hook
//     may reach; every step that keeps the host's state out or restores it is handed this record;
//   - the record of the bindings (kit::FrameBindings): the draw framebuffer bound, the texture unit
//     selected, the host's sampler objects taken off the units the frame selects; every pass and the
//     effect's hooks bind through it, handed it explicitly, and never ask GL what is bound;
//   - the filled polygon mode of every draw of the frame.
// In this order: the constructor asks every question of the frame in one run (the record, then the
// sampler on each unit the frame is expected to select), then takes the host's samplers off and draws
// filled; the steps of the frame run with it; the destructor puts the host's polygon mode and samplers
// back and leaves unit 0 selected.
#pragma once

#include <cstdint>

#include "kit/FrameBindings.h"
#include "pipeline/effect/EffectPass.h"
#include "pipeline/groundwork/ScopedPassState.h"

namespace pipeline {

// What a frame asks besides the record every frame needs.
struct FrameQuestions {
    bool blit = false;                    // the frame may copy its output by a blit (a debris frame)
    const EffectPass* hooks = nullptr;    // the effect pass whose hooks the frame may call
    uint32_t units = 0;                   // the units the frame is expected to select (bit n: unit n)
};

class Frame {
public:
    explicit Frame(const FrameQuestions& ask) : host_(asked(ask)), bindings_(host_.drawFramebuffer) {
        bindings_.askHostSamplers(ask.units);
        if (!host_.filled()) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    ~Frame() {
        if (!host_.filled()) glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(host_.polygonMode[0]));
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    const HostState& host() const { return host_; }
    kit::FrameBindings& bindings() { return bindings_; }
    // The units the frame has selected so far, those it was expected to select included.
    uint32_t unitsSelected() const { return bindings_.unitsSelected(); }

private:
    static HostState asked(const FrameQuestions& ask) {
        HostState h;
        h.read();
        if (ask.blit) h.readDrawOnly();
        if (ask.hooks) ask.hooks->readHookState(h);
        return h;
    }

    HostState host_;
    kit::FrameBindings bindings_;  // closed after the polygon mode is back: samplers back, unit 0 selected
};

}  // namespace pipeline
