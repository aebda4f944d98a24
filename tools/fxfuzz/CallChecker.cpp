/*
 * Checks each plug-in call for side effects on the host's GL context. It empties the GL error
 * queue, captures the host's GL state, forwards the call to the library, then reports any error
 * the call left pending and any state field that changed. Findings are counted and noted in
 * figures_, the same figures object the fuzzer reads. The library's result is passed back
 * untouched whatever the checks found.
 */
#include "tools/fxfuzz/CallChecker.h"

#include <GL/glew.h>

#include <cstdio>
#include <string>

#include "host/GLState.h"

namespace fxfuzz {

namespace {

// Field by field, without the printable form GLState's own comparison builds: this runs twice per call.
bool same(const host::GLState& a, const host::GLState& b) {
    // Only the fields named in this chain are compared, so a GLState field left out here can
    // change without being reported.
    return a.program == b.program && a.activeTexture == b.activeTexture && a.texture2D == b.texture2D &&
           a.sampler == b.sampler && a.arrayBuffer == b.arrayBuffer && a.elementBuffer == b.elementBuffer &&
           a.vertexArray == b.vertexArray && a.pixelPackBuffer == b.pixelPackBuffer &&
           a.pixelUnpackBuffer == b.pixelUnpackBuffer && a.drawFramebuffer == b.drawFramebuffer &&
           a.readFramebuffer == b.readFramebuffer && a.drawBuffer0 == b.drawBuffer0 && a.readBuffer == b.readBuffer &&
           a.renderbuffer == b.renderbuffer && a.viewport == b.viewport && a.blend == b.blend &&
           a.blendSrcRGB == b.blendSrcRGB && a.blendDstRGB == b.blendDstRGB && a.blendSrcAlpha == b.blendSrcAlpha &&
           a.blendDstAlpha == b.blendDstAlpha && a.blendEquationRGB == b.blendEquationRGB &&
           a.blendEquationAlpha == b.blendEquationAlpha && a.blendColor == b.blendColor && a.depthTest == b.depthTest &&
           a.depthMask == b.depthMask && a.depthFunc == b.depthFunc && a.stencilTest == b.stencilTest &&
           a.scissorTest == b.scissorTest && a.scissorBox == b.scissorBox && a.cullFace == b.cullFace &&
           a.cullFaceMode == b.cullFaceMode && a.frontFace == b.frontFace && a.colorMask == b.colorMask &&
           a.colorLogicOp == b.colorLogicOp &&
           a.clearColor == b.clearColor && a.framebufferSRGB == b.framebufferSRGB &&
           a.programPointSize == b.programPointSize && a.rasterizerDiscard == b.rasterizerDiscard &&
           a.transformFeedback == b.transformFeedback && a.packAlignment == b.packAlignment &&
           a.unpackAlignment == b.unpackAlignment && a.unpackRowLength == b.unpackRowLength &&
           a.unpackSkipRows == b.unpackSkipRows && a.unpackSkipPixels == b.unpackSkipPixels;
}

}  // namespace

kit::FFMixed CallChecker::call(uint32_t code, kit::FFMixed input, void* instance) {
    // Errors left by earlier host work are discarded first, so an error read after the call
    // belongs to this call alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    const host::GLState before = host::GLState::capture();
    const kit::FFMixed result = library_.call(code, input, instance);
    ++figures_.calls;
    // n is the 1-based number of this call, counted whether or not the call failed, and used in
    // both notes.
    const uint64_t n = figures_.calls;
    GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        ++figures_.glErrors;
        char text[96];
        std::snprintf(text, sizeof text, "call %llu (code %u): GL error 0x%04x left pending",
                      static_cast<unsigned long long>(n), code, error);
        figures_.note(text);
        while (error != GL_NO_ERROR) error = glGetError();
    }
    const host::GLState after = host::GLState::capture();
    if (!same(before, after)) {
        ++figures_.stateChanges;
        figures_.note("call " + std::to_string(n) + " (code " + std::to_string(code) +
                      ") changed the host's GL state:\n" +
                      before.difference(after));
    }
    return result;
}

}  // namespace fxfuzz
