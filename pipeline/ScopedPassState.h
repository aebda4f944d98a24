// Around the plug-in's passes into its own targets: a host may leave blending, scissor, depth test, face
// culling or a partial colour mask on, which would blend into, clip or mask the fields. Switches them off
// (colour mask all on) and puts back exactly what the host had. The final draw into the host's
// framebuffer is not guarded: it uses the host's state.
#pragma once

#include "kit/GL.h"

namespace pipeline {

class ScopedPassState {
public:
    ScopedPassState() {
        for (int i = 0; i < kCaps; ++i) {
            enabled_[i] = glIsEnabled(kCapList[i]);
            if (enabled_[i]) glDisable(kCapList[i]);
        }
        glGetBooleanv(GL_COLOR_WRITEMASK, colourMask_);
        maskChanged_ = !(colourMask_[0] && colourMask_[1] && colourMask_[2] && colourMask_[3]);
        if (maskChanged_) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    ~ScopedPassState() {
        for (int i = 0; i < kCaps; ++i)
            if (enabled_[i]) glEnable(kCapList[i]);
        if (maskChanged_) glColorMask(colourMask_[0], colourMask_[1], colourMask_[2], colourMask_[3]);
    }
    ScopedPassState(const ScopedPassState&) = delete;
    ScopedPassState& operator=(const ScopedPassState&) = delete;

private:
    static constexpr int kCaps = 4;
    static constexpr GLenum kCapList[kCaps] = {GL_BLEND, GL_SCISSOR_TEST, GL_DEPTH_TEST, GL_CULL_FACE};
    GLboolean enabled_[kCaps] = {};
    GLboolean colourMask_[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    bool maskChanged_ = false;
};

}  // namespace pipeline
