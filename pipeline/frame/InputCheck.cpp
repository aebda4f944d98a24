#include "pipeline/frame/InputCheck.h"

namespace pipeline {

bool InputCheck::usable(GLuint name) {
    if (name == 0) return false;
    // A refused name is asked about again: the host may make that texture later.
    if (name != checked_ || !usable_) {
        checked_ = name;
        usable_ = glIsTexture(name) == GL_TRUE;
    }
    return usable_;
}

}  // namespace pipeline
