// A linked GL program: compile, release, uniform locations (looked up once after linking; the uniforms
// are set through kit/UniformTable.h).
// Construction and destruction make no GL call; release() frees the program.
#pragma once

#include <string>

#include "kit/GL.h"

namespace kit {

class ShaderProgram {
public:
    ShaderProgram() = default;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // Compiles and links; on failure writes "Vertex Shader error: " or "Fragment Shader error: " and the
    // compiler log (or the link log) to the debugger output and standard output, and holds no program.
    bool compile(const std::string& vertexSource, const std::string& fragmentSource);
    void release();

    bool ready() const { return id_ != 0; }
    GLuint id() const { return id_; }

    // -1 when the program does not use the name (GL ignores a uniform sent there).
    GLint location(const char* name) const { return id_ ? glGetUniformLocation(id_, name) : -1; }

private:
    GLuint id_ = 0;
};

// Reports a shader problem the way the system does: debugger output and standard output.
void reportShaderError(const char* prefix, const std::string& log);

// Compiles one fragment source on its own and deletes it again: true when it compiles; otherwise log holds
// the driver's log (or a line saying no shader object could be made). Leaves no GL state behind.
bool fragmentCompilesAlone(const std::string& source, std::string& log);

}  // namespace kit
