/*
 * Decides whether copying the effect's render target onto the host framebuffer can be a
 * glBlitFramebuffer instead of a drawn copy. When it can, it performs that blit and then puts the
 * host's read framebuffer binding back from the record.
 */
#include "pipeline/debris/EffectBlit.h"

namespace debris {

bool blitMatchesDraw(const pipeline::RenderTarget& effect, const pipeline::HostState& host) {
    if (!effect.exists() || host.blend[0] || !host.fullColourMask(0)) return false;
    // Equal rectangles make the blit a one-to-one pixel copy, so GL_NEAREST filtering never
    // changes a pixel.
    if (effect.width() != host.viewport[2] || effect.height() != host.viewport[3]) return false;
    if (!host.drawOnlyKnown || host.depthTest || host.stencilTest || host.framebufferSRGB) return false;
    if (host.enabledCap(GL_COLOR_LOGIC_OP) || host.enabledCap(GL_RASTERIZER_DISCARD)) return false;
    return host.sampleBuffers == 0;
}

bool blitEffectOutput(const pipeline::RenderTarget& effect, const pipeline::HostState& host) {
    if (!blitMatchesDraw(effect, host)) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, effect.framebuffer());
    const GLint* v = host.viewport;
    glBlitFramebuffer(0, 0, effect.width(), effect.height(), v[0], v[1], v[0] + v[2], v[1] + v[3],
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // Restores the read binding changed above from the record; the draw binding is never touched,
    // so the host sees its own state again.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(host.readFramebuffer));
    return true;
}

}  // namespace debris
