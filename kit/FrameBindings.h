// The bindings record of one frame, and the scoped bindings of the code that runs in it. The frame owns the
// record and hands it to every pass and hook that binds a framebuffer or a texture; those bind through it
// and never ask GL what is bound. Code outside a frame (set-up, making targets, tools) uses the scoped
// bindings of kit/Scoped.h instead, which ask GL.
#pragma once

#include <cstdint>

#include "kit/GL.h"

namespace kit {

// What a frame knows of the bindings while it is open: the draw framebuffer, the selected texture unit and
// the host's sampler objects it took off. Render thread only.
//
// The frame binds the draw framebuffer alone: nothing of the plug-in reads from a framebuffer in a frame,
// so the host's read binding is never touched. Code of the frame that selects a unit by hand does it
// through selectTextureUnit() or reselectTextureUnit(), or calls forgetTextureUnit() afterwards.
//
// A sampler object the host left on a unit would override the filtering and wrapping of every texture the
// frame binds there. The frame asks which sampler is bound on each unit it is going to select, with its other
// questions at its start (askHostSamplers), and takes a host's sampler off for the frame; closing the frame
// binds it again. A unit the frame selects without having asked about it is asked about then (one query).
// Units the frame never selects are never asked about. The plug-in's units are all below 32.
class FrameBindings {
public:
    static constexpr GLuint kSamplerUnits = 32;

    // Opens with the draw framebuffer binding in force (asked by the caller with its other questions).
    explicit FrameBindings(GLint draw) : draw_(draw) {}
    // Binds the host's sampler objects again and leaves unit 0 selected if the frame selected another (or
    // lost track).
    ~FrameBindings() {
        for (GLuint unit = 0; unit < kSamplerUnits; ++unit)
            if (samplersTaken_ & (1u << unit)) glBindSampler(unit, hostSampler_[unit]);
        if (activeUnit_ != 0 && activeUnit_ != kUnitUnknown) glActiveTexture(GL_TEXTURE0);
    }
    FrameBindings(const FrameBindings&) = delete;
    FrameBindings& operator=(const FrameBindings&) = delete;

    // The draw framebuffer the frame has bound (the host's, or a pass's while one is open).
    GLint draw() const { return draw_; }
    // Binds `fbo` for drawing and returns the binding it replaces.
    GLint bindDraw(GLint fbo) {
        const GLint before = draw_;
        draw_ = fbo;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(fbo));
        return before;
    }

    // Before any other call of the frame: asks the sampler bound on every unit of `units` (bit n: unit n),
    // each unit selected only to ask about it, with no other call between the questions; then takes a host's
    // samplers off. Highest unit first, so the lowest, which the first pass binds, stays selected.
    void askHostSamplers(uint32_t units) {
        for (GLuint unit = kSamplerUnits; unit-- > 0;) {
            const uint32_t bit = 1u << unit;
            if (!(units & bit) || (samplersAsked_ & bit)) continue;
            glActiveTexture(GL_TEXTURE0 + unit);
            activeUnit_ = static_cast<GLint>(unit);
            GLint sampler = 0;
            glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
            samplersAsked_ |= bit;
            hostSampler_[unit] = static_cast<GLuint>(sampler);
            if (sampler != 0) samplersTaken_ |= bit;
        }
        for (GLuint unit = 0; unit < kSamplerUnits; ++unit)
            if ((units & samplersTaken_) & (1u << unit)) glBindSampler(unit, 0);
    }

    // Selects a texture unit (0, 1, ...); without a GL call when it is selected already.
    void selectTextureUnit(GLuint unit) {
        if (activeUnit_ == static_cast<GLint>(unit)) return;
        reselectTextureUnit(unit);
    }
    // Selects a texture unit with a GL call whatever the record says: after code that selected units by hand.
    void reselectTextureUnit(GLuint unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        activeUnit_ = static_cast<GLint>(unit);
        keepHostSamplerOut(unit);
    }
    // After code that may have selected a unit without the record (an effect's hook, units bound by hand):
    // the next selection is made with a GL call, and the frame's end selects unit 0 again.
    void forgetTextureUnit() { activeUnit_ = kUnitChanged; }

    // The units the frame has selected so far, those it was expected to select included.
    uint32_t unitsSelected() const { return samplersAsked_; }

private:
    static constexpr GLint kUnitUnknown = -1;  // not selected by the frame yet: the host's unit
    static constexpr GLint kUnitChanged = -2;  // changed behind the record: select again before use

    // Right after the frame selected `unit`: on the first selection in the frame, takes off a host's sampler.
    void keepHostSamplerOut(GLuint unit) {
        if (unit >= kSamplerUnits) return;
        const uint32_t bit = 1u << unit;
        if (samplersAsked_ & bit) return;
        samplersAsked_ |= bit;
        GLint sampler = 0;
        glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
        if (sampler == 0) return;
        hostSampler_[unit] = static_cast<GLuint>(sampler);
        samplersTaken_ |= bit;
        glBindSampler(unit, 0);
    }

    GLint draw_ = 0;
    GLint activeUnit_ = kUnitUnknown;
    uint32_t samplersAsked_ = 0;  // units whose sampler binding this frame has read
    uint32_t samplersTaken_ = 0;  // units whose host sampler is off until the frame closes
    GLuint hostSampler_[kSamplerUnits] = {};
};

// For tools and tests that run the plug-in's passes outside its frame: the draw framebuffer bound now, to
// open a record with. The frame itself takes it from its one run of questions.
inline GLint boundDrawFramebuffer() {
    GLint draw = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    return draw;
}

// In a frame: binds a framebuffer for drawing; puts back the draw binding the frame's record held.
class RestoringFramebuffer {
public:
    RestoringFramebuffer(FrameBindings& frame, GLuint fbo)
        : frame_(frame), before_(frame.bindDraw(static_cast<GLint>(fbo))) {}
    ~RestoringFramebuffer() { frame_.bindDraw(before_); }
    RestoringFramebuffer(const RestoringFramebuffer&) = delete;
    RestoringFramebuffer& operator=(const RestoringFramebuffer&) = delete;

private:
    FrameBindings& frame_;
    GLint before_;
};

// In a frame: binds a 2D texture on a unit; resets: unbinds it and returns to unit 0 (not to what was bound
// or selected before). Selects a unit only when the frame's record has another one selected.
class ResettingTexture {
public:
    ResettingTexture(FrameBindings& frame, GLuint unit, GLuint texture) : frame_(frame), unit_(unit) {
        frame_.selectTextureUnit(unit_);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    ~ResettingTexture() {
        frame_.selectTextureUnit(unit_);
        glBindTexture(GL_TEXTURE_2D, 0);
        frame_.selectTextureUnit(0);
    }
    ResettingTexture(const ResettingTexture&) = delete;
    ResettingTexture& operator=(const ResettingTexture&) = delete;

private:
    FrameBindings& frame_;
    GLuint unit_;
};

}  // namespace kit
