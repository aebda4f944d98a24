// Scoped GL bindings, named by what they leave behind: a Restoring one puts back the binding in force
// when it opened; a Resetting one leaves the binding at 0 (no program in use, no texture on its unit, unit 0
// selected), as the kit documents for programs and textures.
#pragma once

#include <cstdint>

#include "kit/GL.h"

namespace kit {

// What a frame knows of the bindings while it is open: the draw framebuffer, the selected texture unit and
// the host's sampler objects it took off. Scoped bindings then restore from here instead of asking GL, skip
// selecting a unit that is selected already, and keep the record up to date. Inside a frame they bind the
// draw framebuffer alone: nothing of the plug-in reads from a framebuffer, so the host's read binding is
// never touched. Code inside a frame that selects a unit by hand does it through selectTextureUnit() or
// reselectTextureUnit(), or calls forgetTextureUnit() afterwards. Render thread only.
//
// A sampler object the host left on a unit would override the filtering and wrapping of every texture the
// frame binds there. The frame asks which sampler is bound on each unit it is going to select, with its other
// questions at its start (askHostSamplers), and takes a host's sampler off for the frame; closing the frame
// binds it again. A unit the frame selects without having asked about it is asked about then (one query).
// Units the frame never selects are never asked about. The plug-in's units are all below 32.
struct FrameBindings {
    static constexpr GLint kUnitUnknown = -1;   // not selected by the frame yet: the host's unit
    static constexpr GLint kUnitChanged = -2;   // changed behind the record: select again before use
    static constexpr GLuint kSamplerUnits = 32;
    bool known = false;
    GLint draw = 0;
    GLint activeUnit = kUnitUnknown;
    uint32_t samplersAsked = 0;  // units whose sampler binding this frame has read
    uint32_t samplersTaken = 0;  // units whose host sampler is off until the frame closes
    GLuint hostSampler[kSamplerUnits] = {};
};
inline FrameBindings& frameBindings() {
    thread_local FrameBindings b;
    return b;
}

// Right after the frame selected `unit`: on the first selection in the frame, takes off a host's sampler.
inline void keepHostSamplerOut(FrameBindings& b, GLuint unit) {
    if (unit >= FrameBindings::kSamplerUnits) return;
    const uint32_t bit = 1u << unit;
    if (b.samplersAsked & bit) return;
    b.samplersAsked |= bit;
    GLint sampler = 0;
    glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
    if (sampler == 0) return;
    b.hostSampler[unit] = static_cast<GLuint>(sampler);
    b.samplersTaken |= bit;
    glBindSampler(unit, 0);
}

// In the open frame, before any other call of it: asks the sampler bound on every unit of `units` (bit n:
// unit n), each unit selected only to ask about it, with no other call between the questions; then takes a
// host's samplers off. Highest unit first, so the lowest, which the first pass binds, stays selected.
inline void askHostSamplers(FrameBindings& b, uint32_t units) {
    for (GLuint unit = FrameBindings::kSamplerUnits; unit-- > 0;) {
        const uint32_t bit = 1u << unit;
        if (!(units & bit) || (b.samplersAsked & bit)) continue;
        glActiveTexture(GL_TEXTURE0 + unit);
        b.activeUnit = static_cast<GLint>(unit);
        GLint sampler = 0;
        glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
        b.samplersAsked |= bit;
        b.hostSampler[unit] = static_cast<GLuint>(sampler);
        if (sampler != 0) b.samplersTaken |= bit;
    }
    for (GLuint unit = 0; unit < FrameBindings::kSamplerUnits; ++unit)
        if ((units & b.samplersTaken) & (1u << unit)) glBindSampler(unit, 0);
}

// Selects a texture unit (0, 1, ...); without a GL call when the open frame knows it is selected.
inline void selectTextureUnit(GLuint unit) {
    FrameBindings& b = frameBindings();
    if (b.known && b.activeUnit == static_cast<GLint>(unit)) return;
    glActiveTexture(GL_TEXTURE0 + unit);
    if (!b.known) return;
    b.activeUnit = static_cast<GLint>(unit);
    keepHostSamplerOut(b, unit);
}

// After code that may have selected a unit without the record (an effect's hook, units bound by hand):
// the next selection is made with a GL call, and the frame's end selects unit 0 again.
inline void forgetTextureUnit() {
    FrameBindings& b = frameBindings();
    if (b.known) b.activeUnit = FrameBindings::kUnitChanged;
}

// Selects a texture unit with a GL call whatever the frame knows: after code that selected units by hand.
inline void reselectTextureUnit(GLuint unit) {
    glActiveTexture(GL_TEXTURE0 + unit);
    FrameBindings& b = frameBindings();
    if (!b.known) return;
    b.activeUnit = static_cast<GLint>(unit);
    keepHostSamplerOut(b, unit);
}

// Opens a frame with the draw framebuffer binding in force (read once from GL by the caller). Closing it
// binds the host's sampler objects again, leaves unit 0 selected if the frame selected another (or lost
// track), and puts back whatever was known before.
class ScopedFrameBindings {
public:
    explicit ScopedFrameBindings(GLint draw) : saved_(frameBindings()) {
        FrameBindings& b = frameBindings();
        b = FrameBindings{};
        b.known = true;
        b.draw = draw;
    }
    ~ScopedFrameBindings() {
        const FrameBindings& b = frameBindings();
        for (GLuint unit = 0; unit < FrameBindings::kSamplerUnits; ++unit)
            if (b.samplersTaken & (1u << unit)) glBindSampler(unit, b.hostSampler[unit]);
        if (b.activeUnit != 0 && b.activeUnit != FrameBindings::kUnitUnknown) glActiveTexture(GL_TEXTURE0);
        frameBindings() = saved_;
    }
    ScopedFrameBindings(const ScopedFrameBindings&) = delete;
    ScopedFrameBindings& operator=(const ScopedFrameBindings&) = delete;

private:
    FrameBindings saved_;
};

// Binds a framebuffer; restores the bindings in force before. Inside a frame that knows them: the draw
// binding alone, restored from the record; outside one: draw and read, asked of GL.
class RestoringFramebuffer {
public:
    explicit RestoringFramebuffer(GLuint fbo) {
        FrameBindings& k = frameBindings();
        inFrame_ = k.known;
        if (inFrame_) {
            prevDraw_ = k.draw;
            k.draw = static_cast<GLint>(fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
            return;
        }
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prevDraw_);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    }
    ~RestoringFramebuffer() {
        if (inFrame_) {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(prevDraw_));
            frameBindings().draw = prevDraw_;
        } else if (prevDraw_ == prevRead_) {
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(prevDraw_));
        } else {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(prevDraw_));
            glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(prevRead_));
        }
    }
    RestoringFramebuffer(const RestoringFramebuffer&) = delete;
    RestoringFramebuffer& operator=(const RestoringFramebuffer&) = delete;

private:
    bool inFrame_ = false;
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

// Binds a 2D texture on a unit; resets: unbinds it and returns to unit 0 (not to what was bound or selected
// before). Inside a frame that knows the selected unit, selects only when another one is selected.
class ResettingTexture {
public:
    ResettingTexture(GLuint unit, GLuint texture) : unit_(unit) {
        selectTextureUnit(unit_);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    ~ResettingTexture() {
        selectTextureUnit(unit_);
        glBindTexture(GL_TEXTURE_2D, 0);
        selectTextureUnit(0);
    }
    ResettingTexture(const ResettingTexture&) = delete;
    ResettingTexture& operator=(const ResettingTexture&) = delete;

private:
    GLuint unit_;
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
