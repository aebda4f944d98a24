/*
 * Compiles the vertex and fragment stages and links them into a program, passing any compile or
 * link log to reportShaderError. compileStage deletes a stage that fails. compile deletes both
 * stages after linking, so a success leaves only the program object and a failure leaves nothing.
 * fragmentCompilesAlone runs the same compile step on one fragment source and returns the log to
 * the caller instead of reporting it.
 */
#include "kit/Shader.h"

#include <cstdio>
#include <string>

#include "platform/Platform.h"

namespace kit {

namespace {

std::string shaderLog(GLuint shader) {
    GLint len = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
    // The buffer is at least one byte, so &log[0] points into the string even when GL reports an
    // empty log.
    std::string log(len > 0 ? static_cast<size_t>(len) : 1u, '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, &log[0]);
    // GL counts and writes the terminating null, so cutting at the first null keeps only the text.
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log;
}

std::string programLog(GLuint program) {
    GLint len = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
    std::string log(len > 0 ? static_cast<size_t>(len) : 1u, '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, &log[0]);
    log.resize(log.find('\0') == std::string::npos ? log.size() : log.find('\0'));
    return log;
}

GLuint compileStage(GLenum stage, const std::string& source, const char* errorPrefix) {
    GLuint shader = glCreateShader(stage);
    if (!shader) return 0;
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        reportShaderError(errorPrefix, shaderLog(shader));
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

void reportShaderError(const char* prefix, const std::string& log) {
    const std::string line = std::string(prefix) + log + "\n";
    platform::debuggerOutput(line.c_str());
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

bool ShaderProgram::compile(const std::string& vertexSource, const std::string& fragmentSource) {
    // Any program from an earlier compile is freed first, so a failed recompile leaves ready()
    // false.
    release();
    const GLuint vs = compileStage(GL_VERTEX_SHADER, vertexSource, "Vertex Shader error: ");
    if (!vs) return false;
    const GLuint fs = compileStage(GL_FRAGMENT_SHADER, fragmentSource, "Fragment Shader error: ");
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    const GLuint program = glCreateProgram();
    if (program) {
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        // The stages are detached after the link, so the deletes below free the stage objects at
        // once instead of waiting for the program to be deleted.
        glDetachShader(program, vs);
        glDetachShader(program, fs);
    }
    glDeleteShader(vs);
    glDeleteShader(fs);
    if (!program) return false;
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        // Link problems are reported with the fragment prefix: they come from the effect's source.
        reportShaderError("Fragment Shader error: ", programLog(program));
        glDeleteProgram(program);
        return false;
    }
    id_ = program;
    return true;
}

void ShaderProgram::release() {
    if (id_) {
        glDeleteProgram(id_);
        id_ = 0;
    }
}

bool fragmentCompilesAlone(const std::string& source, std::string& log) {
    const GLuint shader = glCreateShader(GL_FRAGMENT_SHADER);
    if (!shader) {
        log = "cannot make a shader object";
        return false;
    }
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    // On success the log is cleared, so no earlier text from the caller is left in it.
    log = ok == GL_TRUE ? std::string() : shaderLog(shader);
    glDeleteShader(shader);
    return ok == GL_TRUE;
}

}  // namespace kit
