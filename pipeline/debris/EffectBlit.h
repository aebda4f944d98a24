// The effect output onto the host's framebuffer by a blit instead of a drawn copy, where the two give the same
// picture: at the render size (no upscale), and with nothing of the host's per-fragment state on that a
// draw goes through and a blit does not (blending and the colour mask of draw buffer 0, the depth and stencil
// tests, the logic op, sRGB encoding and rasterizer discard, all from the frame's record of the host's state),
// into a framebuffer that is not multisampled (a blit into one is an error). A blit of same-sized targets is a plain copy
// where a drawn copy runs a fragment program for every pixel; the composite then draws only the pixels
// pieces can reach, over it.
#pragma once

#include "kit/GL.h"
#include "pipeline/groundwork/RenderTarget.h"
#include "pipeline/groundwork/ScopedPassState.h"

namespace debris {

// Whether the host's state lets a blit stand for the drawn copy; no query: false when the record does not
// know what a blit skips (HostState::readDrawOnly()).
bool blitMatchesDraw(const pipeline::RenderTarget& effect, const pipeline::HostState& host);

// Copies the effect output into the bound draw framebuffer at the host's viewport when blitMatchesDraw();
// the host's read framebuffer binding is put back from the record. False: nothing done, the copy must be drawn.
bool blitEffectOutput(const pipeline::RenderTarget& effect, const pipeline::HostState& host);

}  // namespace debris
