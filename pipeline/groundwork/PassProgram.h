// An internal pass program: the pass vertex shader with one fragment shader. Uniform locations are looked
// up once after linking by the pass that owns the program; the frame path only uses them.
#pragma once

#include "kit/Shader.h"

namespace pipeline {

class PassProgram {
public:
    PassProgram() = default;
    PassProgram(const PassProgram&) = delete;
    PassProgram& operator=(const PassProgram&) = delete;

    // Reports compiler errors the kit's way; false leaves no program.
    bool compile(const char* fragmentSource);
    void release() { program_.release(); }
    bool ready() const { return program_.ready(); }
    GLuint id() const { return program_.id(); }
    GLint location(const char* name) const { return program_.location(name); }

private:
    kit::ShaderProgram program_;
};

}  // namespace pipeline
