// Scoped GL bindings that put back what they changed.
#pragma once

#include "kit/GL.h"

namespace kit {

// What a frame knows of the bindings while it is open: the draw and read framebuffers and the selected
// texture unit. Scoped bindings then restore from here instead of asking GL, skip selecting a unit that is
// selected already, and keep the record up to date. Code inside a frame that selects a unit by hand does
// it through selectTextureUnit() or puts back the unit it found. Render thread only.
struct FrameBindings {
    bool known = false;
    GLint draw = 0;
    GLint read = 0;
    GLint activeUnit = -1;  // -1: not known yet
};
inline FrameBindings& frameBindings() {
    thread_local FrameBindings b;
    return b;
}

// Selects a texture unit (0, 1, ...); without a GL call when the open frame knows it is selected.
inline void selectTextureUnit(GLuint unit) {
    FrameBindings& b = frameBindings();
    if (b.known && b.activeUnit == static_cast<GLint>(unit)) return;
    glActiveTexture(GL_TEXTURE0 + unit);
    if (b.known) b.activeUnit = static_cast<GLint>(unit);
}

// Selects a texture unit with a GL call whatever the frame knows: after code that selected units by hand.
inline void reselectTextureUnit(GLuint unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    FrameBindings& b = frameBindings();
    if (b.known) b.activeUnit = static_cast<GLint>(unit);
}

// Opens a frame with the framebuffer bindings in force (read once from GL by the caller). Closing it
// leaves unit 0 selected if the frame selected another, and puts back whatever was known before.
class ScopedFrameBindings {
public:
    ScopedFrameBindings(GLint draw, GLint read) : saved_(frameBindings()) {
        frameBindings() = FrameBindings{true, draw, read, -1};
    }
    ~ScopedFrameBindings() {
        if (frameBindings().activeUnit > 0) glActiveTexture(GL_TEXTURE0);
        frameBindings() = saved_;
    }
    ScopedFrameBindings(const ScopedFrameBindings&) = delete;
    ScopedFrameBindings& operator=(const ScopedFrameBindings&) = delete;

private:
    FrameBindings saved_;
};

// Binds a framebuffer for drawing and reading; restores the draw and read bindings in force before (asked
// of GL only outside a frame that knows them).
class ScopedFramebuffer {
public:
    explicit ScopedFramebuffer(GLuint fbo) {
        FrameBindings& k = frameBindings();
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
        FrameBindings& k = frameBindings();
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

// Binds a 2D texture on a unit; unbinds it and returns to unit 0. Inside a frame that knows the selected
// unit, selects only when another one is selected.
class ScopedTexture {
public:
    ScopedTexture(GLuint unit, GLuint texture) : unit_(unit) {
        selectTextureUnit(unit_);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    ~ScopedTexture() {
        selectTextureUnit(unit_);
        glBindTexture(GL_TEXTURE_2D, 0);
        selectTextureUnit(0);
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
