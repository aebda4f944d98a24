// Whether the host's input texture name names a texture. A host that tears a source down may still hand
// over its old name; binding a name that is no texture leaves GL_INVALID_OPERATION for the host, so such a
// frame fails before anything binds it. A usable name is asked about again only when it changes.
#pragma once

#include "kit/GL.h"

namespace pipeline {

class InputCheck {
public:
    // Needs the host's context current. 0 is never usable.
    bool usable(GLuint name);
    // From the clean-up hook: the next frame asks again.
    void reset() { checked_ = 0; }

private:
    GLuint checked_ = 0;  // the name last asked about; 0: none
    bool usable_ = false;
};

}  // namespace pipeline
