#include "framework/HookBindings.h"

namespace framework {

int HookBindings::declare(const std::string& name) {
    names_.push_back(name);
    return static_cast<int>(names_.size() - 1);
}

bool HookBindings::bindTexture(GLuint unit, GLuint texture) {
    if (!isFreeUnit(unit) || !frame_) return false;
    // Through the frame's record, with a GL call whatever it knows (the hook may have selected units by
    // hand), so that a host's sampler object comes off this unit too.
    frame_->reselectTextureUnit(unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    boundUnits_ |= 1u << unit;
    return true;
}

bool HookBindings::unbindAll(kit::FrameBindings& frame) {
    if (!boundUnits_) return false;
    for (GLuint unit = 0; unit < 32; ++unit) {
        if (!(boundUnits_ & (1u << unit))) continue;
        frame.reselectTextureUnit(unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    boundUnits_ = 0;
    return true;
}

}  // namespace framework
