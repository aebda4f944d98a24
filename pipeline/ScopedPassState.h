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

class ScopedPassState {
public:
    // From the frame's record.
    explicit ScopedPassState(const HostState& host) : host_(host) { keepOut(); }
    // Outside a frame: asks GL what is on.
    ScopedPassState() {
        host_.readKeptOut();
        keepOut();
    }
    ~ScopedPassState() {
        for (int i = 0; i < HostState::kCaps; ++i)
            if (host_.enabled[i]) glEnable(HostState::kCapList[i]);
        if (!host_.fullColourMask())
            glColorMask(host_.colourMask[0], host_.colourMask[1], host_.colourMask[2], host_.colourMask[3]);
    }
    ScopedPassState(const ScopedPassState&) = delete;
    ScopedPassState& operator=(const ScopedPassState&) = delete;

private:
    void keepOut() const {
        for (int i = 0; i < HostState::kCaps; ++i)
            if (host_.enabled[i]) glDisable(HostState::kCapList[i]);
        if (!host_.fullColourMask()) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }

    HostState host_;
};

}  // namespace pipeline
