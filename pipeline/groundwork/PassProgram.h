// An internal pass program: the pass vertex shader with one fragment shader, and the table of its uniforms
// (kit/UniformTable.h), looked up once after linking; the frame path only uses them.
#pragma once

#include "kit/Shader.h"
#include "kit/UniformTable.h"

namespace pipeline {

class PassProgram {
public:
    PassProgram() = default;
    PassProgram(const PassProgram&) = delete;
    PassProgram& operator=(const PassProgram&) = delete;

    // Reports compiler errors the kit's way; false leaves no program. Then every entry of `uniforms` is
    // looked up and its samplers set to their units.
    bool compile(const char* fragmentSource, kit::UniformTable& uniforms);
    void release() { program_.release(); }
    bool ready() const { return program_.ready(); }
    GLuint id() const { return program_.id(); }

private:
    kit::ShaderProgram program_;
};

}  // namespace pipeline
