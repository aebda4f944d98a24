// A linked GL program: compile, use, uniform locations and setters.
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
    void use() const { glUseProgram(id_); }

    // -1 when the program does not use the name; setters ignore -1 as GL does.
    GLint location(const char* name) const { return id_ ? glGetUniformLocation(id_, name) : -1; }

    // Setters by name, for set-up code; the frame path keeps locations instead.
    void set(const char* name, float v) const { glUniform1f(location(name), v); }
    void set(const char* name, float a, float b) const { glUniform2f(location(name), a, b); }
    void set(const char* name, float a, float b, float c, float d) const { glUniform4f(location(name), a, b, c, d); }
    void setInt(const char* name, int v) const { glUniform1i(location(name), v); }

private:
    GLuint id_ = 0;
};

// Reports a shader problem the way the system does: debugger output and standard output.
void reportShaderError(const char* prefix, const std::string& log);

}  // namespace kit
