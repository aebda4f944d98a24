// The effect output onto the host's framebuffer by a blit instead of a drawn copy, where the two give the same
// picture: at the render size (no upscale), and with nothing of the host's per-fragment state on that a
// draw goes through and a blit does not (blending and the colour mask from the frame's record; the depth
// and stencil tests, the logic op, sRGB encoding and rasterizer discard asked of GL), into a framebuffer
// that is not multisampled (a blit into one is an error). A blit of same-sized targets is a plain copy
// where a drawn copy runs a fragment program for every pixel; the composite then draws only the pixels
// pieces can reach, over it.
#pragma once

#include "kit/GL.h"
#include "pipeline/groundwork/RenderTarget.h"

namespace debris {

// What the frame knows of the host's framebuffer before its last draw.
struct HostTarget {
    GLint viewport[4] = {0, 0, 0, 0};
    bool blend = true;            // blending on draw buffer 0
    bool fullColourMask = false;  // every channel of draw buffer 0 written
};

// Whether the host's state lets a blit stand for the drawn copy (six queries, only when the record allows).
bool blitMatchesDraw(const pipeline::RenderTarget& effect, const HostTarget& host);

// Copies the effect output into the bound draw framebuffer at the host's viewport when blitMatchesDraw();
// the host's read framebuffer binding is put back. False: nothing done, the copy must be drawn.
bool blitEffectOutput(const pipeline::RenderTarget& effect, const HostTarget& host);

}  // namespace debris
