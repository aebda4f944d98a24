// The host's GL state around a frame, read once at its start: the framebuffer bindings and viewport the
// frame restores, and the state kept out of the plug-in's passes into its own targets.
//
// Around those passes a host may leave blending, scissor, depth test, face culling or a partial colour
// mask on, which would blend into, clip or mask the fields. ScopedPassState switches them off (colour mask
// all on) and puts back exactly what the host had, from the frame's record: no GL query per pass group.
// The final draw into the host's framebuffer is not guarded: it uses the host's state.
#pragma once

#include "kit/GL.h"

namespace pipeline {

struct HostState {
    static constexpr int kCaps = 4;
    static constexpr GLenum kCapList[kCaps] = {GL_BLEND, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_CULL_FACE};

    GLint drawFramebuffer = 0;
    GLint readFramebuffer = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    GLboolean enabled[kCaps] = {};
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};

    // Eight queries, the frame's only ones.
    void read() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        readKeptOut();
    }
    // The state kept out of internal passes alone.
    void readKeptOut() {
        for (int i = 0; i < kCaps; ++i) enabled[i] = glIsEnabled(kCapList[i]);
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    }
    bool fullColourMask() const { return colourMask[0] && colourMask[1] && colourMask[2] && colourMask[3]; }
};

// The record of the frame being rendered, for passes that open a ScopedPassState without being handed it;
// and how many ScopedPassStates are open (an inner one finds the state kept out already). Render thread.
struct OpenPassState {
    const HostState* frame = nullptr;
    int depth = 0;
};
inline OpenPassState& openPassState() {
    thread_local OpenPassState s;
    return s;
}

// Makes the frame's record the one passes use while the frame runs.
class ScopedFrameHostState {
public:
    explicit ScopedFrameHostState(const HostState& host) : saved_(openPassState().frame) {
        openPassState().frame = &host;
    }
    ~ScopedFrameHostState() { openPassState().frame = saved_; }
    ScopedFrameHostState(const ScopedFrameHostState&) = delete;
    ScopedFrameHostState& operator=(const ScopedFrameHostState&) = delete;

private:
    const HostState* saved_;
};

class ScopedPassState {
public:
    // From the frame's record.
    explicit ScopedPassState(const HostState& host) : host_(host) { open(); }
    // From the record of the frame being rendered; outside a frame, asks GL what is on.
    ScopedPassState() {
        if (openPassState().frame)
            host_ = *openPassState().frame;
        else if (openPassState().depth == 0)
            host_.readKeptOut();
        open();
    }
    ~ScopedPassState() {
        if (--openPassState().depth > 0) return;
        for (int i = 0; i < HostState::kCaps; ++i)
            if (host_.enabled[i]) glEnable(HostState::kCapList[i]);
        if (!host_.fullColourMask())
            glColorMask(host_.colourMask[0], host_.colourMask[1], host_.colourMask[2], host_.colourMask[3]);
    }
    ScopedPassState(const ScopedPassState&) = delete;
    ScopedPassState& operator=(const ScopedPassState&) = delete;

private:
    void open() const {
        if (openPassState().depth++ > 0) return;  // kept out by the scope around this one
        for (int i = 0; i < HostState::kCaps; ++i)
            if (host_.enabled[i]) glDisable(HostState::kCapList[i]);
        if (!host_.fullColourMask()) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }

    HostState host_;
};

}  // namespace pipeline
