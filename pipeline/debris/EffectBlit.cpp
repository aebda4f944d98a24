#include "pipeline/debris/EffectBlit.h"

namespace debris {

bool blitMatchesDraw(const pipeline::RenderTarget& effect, const pipeline::HostState& host) {
    if (!effect.exists() || host.blend[0] || !host.fullColourMask(0)) return false;
    if (effect.width() != host.viewport[2] || effect.height() != host.viewport[3]) return false;
    static constexpr GLenum kDrawOnly[5] = {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_COLOR_LOGIC_OP, GL_FRAMEBUFFER_SRGB,
                                            GL_RASTERIZER_DISCARD};
    for (GLenum cap : kDrawOnly)
        if (glIsEnabled(cap)) return false;
    GLint samples = 1;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
    return samples == 0;
}

bool blitEffectOutput(const pipeline::RenderTarget& effect, const pipeline::HostState& host) {
    if (!blitMatchesDraw(effect, host)) return false;
    GLint read = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, effect.framebuffer());
    const GLint* v = host.viewport;
    glBlitFramebuffer(0, 0, effect.width(), effect.height(), v[0], v[1], v[0] + v[2], v[1] + v[3],
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    return true;
}

}  // namespace debris
