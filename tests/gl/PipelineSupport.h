// Small helpers for the pipeline's GL tests: a screen quad, read-back of render targets, input textures.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "kit/ScreenQuad.h"
#include "kit/UniformTable.h"
#include "pipeline/groundwork/PassProgram.h"
#include "pipeline/groundwork/RenderTarget.h"
#include "tests/gl/ShaderHarness.h"

#define REQUIRE_PIPELINE_GL() \
    if (!testgl::ensureContext()) GTEST_FAIL() << "no GL context (is DISPLAY set?)"

namespace testpipe {

using testgl::Vec4;

// The kit's quad, made on first use on the test context and kept.
inline const kit::ScreenQuad& quad() {
    static kit::ScreenQuad* q = [] {
        auto* made = new kit::ScreenQuad();
        made->create();
        return made;
    }();
    return *q;
}

// The whole target as floats, bottom row first. Restores the read framebuffer.
inline std::vector<Vec4> readBack(const pipeline::RenderTarget& t) {
    std::vector<Vec4> out(static_cast<size_t>(t.width()) * static_cast<size_t>(t.height()));
    GLint prevRead = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.framebuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, t.width(), t.height(), GL_RGBA, GL_FLOAT, out.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(prevRead));
    return out;
}

inline Vec4 texelAt(const std::vector<Vec4>& texels, int width, int x, int y) {
    return texels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

// A pass program whose uniforms the test sets by name (with glGetUniformLocation), behind no table.
inline bool compilePass(pipeline::PassProgram& program, const char* fragmentSource) {
    kit::UniformTable none;
    return program.compile(fragmentSource, none);
}

// A float texture of one colour, linearly filtered like a host's input.
inline std::vector<Vec4> uniformTexels(int width, int height, Vec4 colour) {
    return std::vector<Vec4>(static_cast<size_t>(width) * static_cast<size_t>(height), colour);
}

}  // namespace testpipe

#include "framework/ZIRora.h"
#include "host/Texture.h"
#include "kit/FFGLTypes.h"

namespace testpipe {

// An effect on the framework that shows what its effect pass sees: r, g = resolution / 255,
// b = the input's green at its coordinate, a = 1. It counts the hook calls in order.
class ProbeFx : public framework::ZIRora {
public:
    explicit ProbeFx(int maskDefaults = 0) {
        setupEffect(R"(
void main()
{
    vec2 uv = i_uv / maxUV;
    fragColor = vec4(resolution.x / 255.0, resolution.y / 255.0, srcPM(uv).g, 1.0);
}
)",
                    false, 0, maskDefaults);
    }

    bool set(const char* name, float value) {
        const int i = findParamIndex(name);
        return i >= 0 && setParamValue(static_cast<uint32_t>(i), value);
    }

    // The frame sequence's state, asked of the sequence itself.
    const pipeline::FieldGrid& fieldGrid() const { return frameSequence().fieldGrid(); }
    const pipeline::FrameState& frameState() const { return frameSequence().frameState(); }
    const pipeline::PoolSlot& scaledEffectSlot() const { return frameSequence().scaledEffectSlot(); }
    const pipeline::Stabilisation& stabilisation() const { return frameSequence().stabilisation(); }
    const pipeline::RevealField& revealField() const { return frameSequence().revealField(); }

    int calls = 0;
    int afterFieldsAt = 0, beforeDrawAt = 0, afterDrawAt = 0;  // position of each hook's last call

protected:
    void afterFields() override { afterFieldsAt = ++calls; }
    void beforeDraw() override { beforeDrawAt = ++calls; }
    void afterDraw() override { afterDrawAt = ++calls; }
};

// One host frame: the input texture record (or none) and the host framebuffer bound with its viewport.
inline bool processFrame(kit::Effect& fx, const host::InputTexture* input, const host::HostFramebuffer& fb,
                         const kit::ViewportStruct& vp) {
    kit::TextureStruct record = input ? input->record() : kit::TextureStruct{0, 0, 0, 0, 0};
    kit::TextureStruct* records[1] = {&record};
    const kit::ProcessOpenGLStruct frame{input ? 1u : 0u, input ? records : nullptr, fb.fbo()};
    fb.bind(static_cast<int32_t>(vp.x), static_cast<int32_t>(vp.y), static_cast<int32_t>(vp.width),
            static_cast<int32_t>(vp.height));
    const bool ok = fx.processOpenGL(frame);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return ok;
}

}  // namespace testpipe
