// Scoped GL bindings that put back what they changed.
#pragma once

#include "kit/GL.h"

namespace kit {

// Binds a framebuffer for drawing and reading; restores the draw and read bindings in force before.
class ScopedFramebuffer {
public:
    explicit ScopedFramebuffer(GLuint fbo) {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prevDraw_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    }
    ~ScopedFramebuffer() {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(prevDraw_));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(prevRead_));
    }
    ScopedFramebuffer(const ScopedFramebuffer&) = delete;
    ScopedFramebuffer& operator=(const ScopedFramebuffer&) = delete;

private:
    GLint prevDraw_ = 0;
    GLint prevRead_ = 0;
};

// Uses a program; leaves none in use.
class ScopedProgram {
public:
    explicit ScopedProgram(GLuint program) { glUseProgram(program); }
    ~ScopedProgram() { glUseProgram(0); }
    ScopedProgram(const ScopedProgram&) = delete;
    ScopedProgram& operator=(const ScopedProgram&) = delete;
};

// Binds a 2D texture on a unit; unbinds it and returns to unit 0.
class ScopedTexture {
public:
    ScopedTexture(GLuint unit, GLuint texture) : unit_(unit) {
        glActiveTexture(GL_TEXTURE0 + unit_);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    ~ScopedTexture() {
        glActiveTexture(GL_TEXTURE0 + unit_);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
    }
    ScopedTexture(const ScopedTexture&) = delete;
    ScopedTexture& operator=(const ScopedTexture&) = delete;

private:
    GLuint unit_;
};

// Restores the viewport in force at construction.
class ScopedViewport {
public:
    ScopedViewport() { glGetIntegerv(GL_VIEWPORT, vp_); }
    ~ScopedViewport() { glViewport(vp_[0], vp_[1], vp_[2], vp_[3]); }
    ScopedViewport(const ScopedViewport&) = delete;
    ScopedViewport& operator=(const ScopedViewport&) = delete;

private:
    GLint vp_[4] = {0, 0, 0, 0};
};

}  // namespace kit
