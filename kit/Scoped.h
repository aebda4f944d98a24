// Scoped GL bindings, named by what they leave behind: a Restoring one puts back the binding in force
// when it opened; a Resetting one leaves the binding at 0 (no program in use), as the kit documents for
// programs. These ask GL what to put back, or need not know: they mean the same in a frame and outside one.
// Framebuffers and textures bound in a frame go through the frame's bindings record (kit/FrameBindings.h),
// which knows what is bound without asking; RestoringBothFramebuffers is for code outside a frame.
#pragma once

#include "kit/GL.h"

namespace kit {

// Outside a frame (set-up, making targets, tools): binds a framebuffer for drawing and reading; puts back
// the draw and read bindings in force when it opened, both asked of GL.
class RestoringBothFramebuffers {
public:
    explicit RestoringBothFramebuffers(GLuint fbo) {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prevDraw_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    }
    ~RestoringBothFramebuffers() {
        if (prevDraw_ == prevRead_) {
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prevDraw_));
        } else {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(prevDraw_));
            glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(prevRead_));
        }
    }
    RestoringBothFramebuffers(const RestoringBothFramebuffers&) = delete;
    RestoringBothFramebuffers& operator=(const RestoringBothFramebuffers&) = delete;

private:
    GLint prevDraw_ = 0;
    GLint prevRead_ = 0;
};

// Uses a program; resets to none in use (not to the program used before).
class ResettingProgram {
public:
    explicit ResettingProgram(GLuint program) { glUseProgram(program); }
    ~ResettingProgram() { glUseProgram(0); }
    ResettingProgram(const ResettingProgram&) = delete;
    ResettingProgram& operator=(const ResettingProgram&) = delete;
};

// Sets nothing; restores the viewport in force at construction.
class RestoringViewport {
public:
    RestoringViewport() { glGetIntegerv(GL_VIEWPORT, vp_); }
    ~RestoringViewport() { glViewport(vp_[0], vp_[1], vp_[2], vp_[3]); }
    RestoringViewport(const RestoringViewport&) = delete;
    RestoringViewport& operator=(const RestoringViewport&) = delete;

private:
    GLint vp_[4] = {0, 0, 0, 0};
};

}  // namespace kit
