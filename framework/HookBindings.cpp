#include "framework/HookBindings.h"

namespace framework {

int HookBindings::declare(const std::string& name) {
    names_.push_back(name);
    at_.push_back({-1, -1, -1, -1});
    return static_cast<int>(names_.size() - 1);
}

void HookBindings::resolve(const std::array<const kit::ShaderProgram*, kPrograms>& programs) {
    for (int p = 0; p < kPrograms; ++p) ids_[p] = programs[p] && programs[p]->ready() ? programs[p]->id() : 0;
    for (size_t i = 0; i < names_.size(); ++i)
        for (int p = 0; p < kPrograms; ++p) at_[i][p] = ids_[p] ? programs[p]->location(names_[i].c_str()) : -1;
}

void HookBindings::release() {
    for (auto& row : at_) row = {-1, -1, -1, -1};
    ids_ = {};
    boundUnits_ = 0;
}

GLint HookBindings::location(int handle, bool lean) const {
    if (handle < 0 || static_cast<size_t>(handle) >= names_.size()) return -1;
    return at_[static_cast<size_t>(handle)][lean ? kLean : kFull];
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
