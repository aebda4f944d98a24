// The host's GL state around a frame, read once at its start: the draw framebuffer and viewport the frame
// restores, the state kept out of the plug-in's passes into its own targets, and the polygon mode kept out
// of every draw.
//
// Around those passes a host may leave blending, scissor, face culling, a logic op, rasterizer discard or a
// partial colour mask on, which would blend into, clip, invert or drop the fields. ScopedPassState switches
// them off (colour mask all on) and puts back exactly what the host had, from the frame's record: no GL
// query per pass group. Blending and the colour mask are per draw buffer: the passes write draw buffers 0
// and 1 (the body physics writes both), so those two are read, kept out and put back one by one, and no
// other buffer is touched by the passes. An effect's hook may touch the others (a plain glEnable(GL_BLEND)
// or glColorMask reaches every buffer): frames that call a hook of the effect's own read them too, once, and
// set them again after it. The depth test is not kept out: no target of the plug-in has a depth buffer, and
// without one the test passes every fragment. The final draw into the host's framebuffer is not guarded: it
// uses the host's blending, scissor, colour mask and logic op.
//
// A polygon mode other than GL_FILL would draw every pass, the final one included, as lines or points: the
// frame draws filled from its start to its end and puts the host's mode back. Clip planes a host
// leaves enabled need no question: every vertex shader of the plug-in writes all eight clip distances
// positive, so no plane removes anything (a plane the shader does not write would clip at random).
#pragma once

#include "kit/GL.h"

namespace pipeline {

struct HostState {
    static constexpr int kBuffers = 2;  // draw buffers the plug-in's passes write
    static constexpr int kCaps = 4;
    static constexpr GLenum kCapList[kCaps] = {GL_SCISSOR_TEST, GL_CULL_FACE, GL_COLOR_LOGIC_OP, GL_RASTERIZER_DISCARD};

    GLint drawFramebuffer = 0;
    GLint viewport[4] = {0, 0, 0, 0};
    GLboolean blend[kBuffers] = {};
    GLboolean enabled[kCaps] = {};
    GLboolean colourMask[kBuffers][4] = {{GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE}, {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE}};
    GLint polygonMode[2] = {GL_FILL, GL_FILL};  // as GL reports it (front, back; one mode in a core context)

    // What a draw goes through and a blit does not, beyond the record above: read only by frames that may
    // copy by a blit (readDrawOnly()), with the read framebuffer a blit binds and puts back.
    bool drawOnlyKnown = false;
    GLboolean depthTest = GL_FALSE;
    GLboolean stencilTest = GL_FALSE;
    GLboolean framebufferSRGB = GL_FALSE;
    GLint sampleBuffers = 0;
    GLint readFramebuffer = 0;

    // The draw buffers past the passes' two, read only for an effect's hooks: buffers kBuffers to
    // kBuffers + others - 1; none (0) until readOtherBuffers() in this frame.
    static constexpr int kMaxOthers = 14;
    int others = 0;
    GLboolean otherBlend[kMaxOthers] = {};
    GLboolean otherMask[kMaxOthers][4] = {};

    // Eleven queries. The passes bind the draw framebuffer alone and read from none, so the host's read
    // binding is never changed and need not be known (but by a blit: readDrawOnly()).
    void read() {
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
        glGetIntegerv(GL_VIEWPORT, viewport);
        readKeptOut();
        polygonMode[0] = polygonMode[1] = GL_FILL;
        glGetIntegerv(GL_POLYGON_MODE, polygonMode);
        others = 0;
        drawOnlyKnown = false;
    }
    // Five queries, for a frame that may copy its output by a blit.
    void readDrawOnly() {
        depthTest = glIsEnabled(GL_DEPTH_TEST);
        stencilTest = glIsEnabled(GL_STENCIL_TEST);
        framebufferSRGB = glIsEnabled(GL_FRAMEBUFFER_SRGB);
        glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
        drawOnlyKnown = true;
    }
    bool filled() const { return polygonMode[0] == GL_FILL && polygonMode[1] == GL_FILL; }
    bool enabledCap(GLenum cap) const {
        for (int i = 0; i < kCaps; ++i)
            if (kCapList[i] == cap) return enabled[i] == GL_TRUE;
        return false;
    }
    // Blending and colour mask of draw buffers 2 .. drawBuffers - 1 (GL_MAX_DRAW_BUFFERS, asked once by the
    // caller): two queries a buffer, before the first hook of a frame that may have one.
    void readOtherBuffers(int drawBuffers) {
        others = drawBuffers - kBuffers < 0 ? 0 : (drawBuffers - kBuffers > kMaxOthers ? kMaxOthers : drawBuffers - kBuffers);
        for (int i = 0; i < others; ++i) {
            const GLuint b = static_cast<GLuint>(kBuffers + i);
            otherBlend[i] = glIsEnabledi(GL_BLEND, b);
            glGetBooleani_v(GL_COLOR_WRITEMASK, b, otherMask[i]);
        }
    }
    // The state kept out of internal passes alone: eight queries.
    void readKeptOut() {
        for (int b = 0; b < kBuffers; ++b) blend[b] = glIsEnabledi(GL_BLEND, static_cast<GLuint>(b));
        for (int i = 0; i < kCaps; ++i) enabled[i] = glIsEnabled(kCapList[i]);
        for (int b = 0; b < kBuffers; ++b) glGetBooleani_v(GL_COLOR_WRITEMASK, static_cast<GLuint>(b), colourMask[b]);
    }
    bool fullColourMask(int b) const {
        return colourMask[b][0] && colourMask[b][1] && colourMask[b][2] && colourMask[b][3];
    }
    // Switches off what the record has on (no call for what is off already).
    void keepOut() const {
        for (int b = 0; b < kBuffers; ++b) {
            if (blend[b]) glDisablei(GL_BLEND, static_cast<GLuint>(b));
            if (!fullColourMask(b)) glColorMaski(static_cast<GLuint>(b), GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        for (int i = 0; i < kCaps; ++i)
            if (enabled[i]) glDisable(kCapList[i]);
    }
    // Puts back what keepOut() switched off, buffer by buffer.
    void putBack() const {
        for (int b = 0; b < kBuffers; ++b) {
            if (blend[b]) glEnablei(GL_BLEND, static_cast<GLuint>(b));
            if (!fullColourMask(b))
                glColorMaski(static_cast<GLuint>(b), colourMask[b][0], colourMask[b][1], colourMask[b][2],
                             colourMask[b][3]);
        }
        for (int i = 0; i < kCaps; ++i)
            if (enabled[i]) glEnable(kCapList[i]);
    }
    // Sets every value of the record, whatever GL holds now: after code the frame does not control (an
    // effect's hook) changed it. Calls only, no query. The polygon mode is the frame's (filled).
    void impose() const {
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        for (int b = 0; b < kBuffers; ++b) {
            if (blend[b]) glEnablei(GL_BLEND, static_cast<GLuint>(b));
            else glDisablei(GL_BLEND, static_cast<GLuint>(b));
            glColorMaski(static_cast<GLuint>(b), colourMask[b][0], colourMask[b][1], colourMask[b][2],
                         colourMask[b][3]);
        }
        for (int i = 0; i < kCaps; ++i) {
            if (enabled[i]) glEnable(kCapList[i]);
            else glDisable(kCapList[i]);
        }
    }
    // The other draw buffers as read, whatever GL holds now (nothing when they were not read).
    void imposeOtherBuffers() const {
        for (int i = 0; i < others; ++i) {
            const GLuint b = static_cast<GLuint>(kBuffers + i);
            if (otherBlend[i]) glEnablei(GL_BLEND, b);
            else glDisablei(GL_BLEND, b);
            glColorMaski(b, otherMask[i][0], otherMask[i][1], otherMask[i][2], otherMask[i][3]);
        }
    }
};

// Keeps the host's state of the record out from construction to destruction, and puts it back: around the
// passes into the plug-in's own targets. Outside a frame (tests, tools) the record is one read from GL for the
// purpose (HostState::readKeptOut()). Never nested: an inner one would put the host's state back early.
class ScopedPassState {
public:
    explicit ScopedPassState(const HostState& host) : host_(host) { host_.keepOut(); }
    ~ScopedPassState() { host_.putBack(); }
    ScopedPassState(const ScopedPassState&) = delete;
    ScopedPassState& operator=(const ScopedPassState&) = delete;

private:
    const HostState& host_;
};

}  // namespace pipeline
