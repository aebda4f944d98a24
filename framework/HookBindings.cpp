#include "framework/HookBindings.h"

namespace framework {

bool HookBindings::isFreeUnit(GLuint unit) {
    for (GLuint u : kFreeUnits)
        if (u == unit) return true;
    return false;
}

int HookBindings::declare(const std::string& name) {
    names_.push_back(name);
    full_.push_back(-1);
    lean_.push_back(-1);
    return static_cast<int>(names_.size() - 1);
}

void HookBindings::resolve(const kit::ShaderProgram& full, const kit::ShaderProgram& lean) {
    for (size_t i = 0; i < names_.size(); ++i) {
        full_[i] = full.ready() ? full.location(names_[i].c_str()) : -1;
        lean_[i] = lean.ready() ? lean.location(names_[i].c_str()) : -1;
    }
}

void HookBindings::release() {
    for (size_t i = 0; i < names_.size(); ++i) full_[i] = lean_[i] = -1;
    boundUnits_ = 0;
}

GLint HookBindings::location(int handle, bool lean) const {
    if (handle < 0 || static_cast<size_t>(handle) >= names_.size()) return -1;
    return lean ? lean_[static_cast<size_t>(handle)] : full_[static_cast<size_t>(handle)];
}

bool HookBindings::bindTexture(GLuint unit, GLuint texture) {
    if (!isFreeUnit(unit)) return false;
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    boundUnits_ |= 1u << unit;
    return true;
}

bool HookBindings::unbindAll() {
    if (!boundUnits_) return false;
    for (GLuint unit = 0; unit < 32; ++unit) {
        if (!(boundUnits_ & (1u << unit))) continue;
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    boundUnits_ = 0;
    return true;
}

}  // namespace framework
