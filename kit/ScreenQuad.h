// Two triangles over clip space; texture coordinate (0,0) at (-1,-1) and (1,1) at (1,1).
// Position at attribute 0, texture coordinate at attribute 1.
#pragma once

#include "kit/GL.h"

namespace kit {

class ScreenQuad {
public:
    ScreenQuad() = default;
    ScreenQuad(const ScreenQuad&) = delete;
    ScreenQuad& operator=(const ScreenQuad&) = delete;

    bool create();
    void release();
    bool ready() const { return vao_ != 0; }
    // One draw call; leaves no vertex array bound.
    void draw() const;

private:
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
};

}  // namespace kit
