// Scoped GL bindings that put back what they changed.
#pragma once

#include "kit/GL.h"

namespace kit {

// The draw and read framebuffer bindings while a frame that knows them is open: scoped framebuffer
// bindings then restore from here instead of asking GL, and keep it up to date. Render thread only.
struct KnownFramebuffers {
    bool known = false;
    GLint draw = 0;
    GLint read = 0;
};
inline KnownFramebuffers& knownFramebuffers() {
    thread_local KnownFramebuffers k;
    return k;
}

// Opens a frame that knows the bindings in force (read once from GL by the caller); closing it puts
// back whatever was known before.
class ScopedKnownFramebuffers {
public:
    ScopedKnownFramebuffers(GLint draw, GLint read) : saved_(knownFramebuffers()) {
        knownFramebuffers() = KnownFramebuffers{true, draw, read};
    }
    ~ScopedKnownFramebuffers() { knownFramebuffers() = saved_; }
    ScopedKnownFramebuffers(const ScopedKnownFramebuffers&) = delete;
    ScopedKnownFramebuffers& operator=(const ScopedKnownFramebuffers&) = delete;

private:
    KnownFramebuffers saved_;
};

// Binds a framebuffer for drawing and reading; restores the draw and read bindings in force before (asked
// of GL only outside a frame that knows them).
class ScopedFramebuffer {
public:
    explicit ScopedFramebuffer(GLuint fbo) {
        KnownFramebuffers& k = knownFramebuffers();
        if (k.known) {
            prevDraw_ = k.draw;
            prevRead_ = k.read;
            k.draw = k.read = static_cast<GLint>(fbo);
        } else {
            glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prevDraw_);
            glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead_);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    }
    ~ScopedFramebuffer() {
        if (prevDraw_ == prevRead_) {
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prevDraw_));
        } else {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(prevDraw_));
            glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(prevRead_));
        }
        KnownFramebuffers& k = knownFramebuffers();
        if (k.known) {
            k.draw = prevDraw_;
            k.read = prevRead_;
        }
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
