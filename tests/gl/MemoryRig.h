// The memory test effect (tests/fixtures/testfx/MemoryFx) run in this process on a float host framebuffer:
// frames at chosen host times with an input whose red is a frame number, and the cells of its picture
// read back (see memory_fx.glsl).
#pragma once

#include <memory>
#include <vector>

#include "tests/fixtures/testfx/MemoryFx.h"
#include "tests/gl/PipelineSupport.h"

namespace testmem {

using testgl::Vec4;

class MemoryRig {
public:
    explicit MemoryRig(int preFixedWidth = 0, int preFixedHeight = 0) : fx(preFixedWidth, preFixedHeight) {}
    ~MemoryRig() { fx.deInitGL(); }

    // Needs a current context. Instantiates at w x h.
    bool start(uint32_t w, uint32_t h) {
        if (!fb.create(256, 256, host::HostFramebuffer::Format::RGBA32F)) return false;
        vp = {0, 0, w, h};
        if (!fx.initGL(vp)) return false;
        // Whole frame, no stabilised copy: the effect reads the host's input as sent.
        return set("Scope", 0.0f);
    }
    bool set(const char* name, float value) {
        const int i = fx.findParamIndex(name);
        return i >= 0 && fx.setParamValue(static_cast<uint32_t>(i), value);
    }
    // The host changes the viewport (code 23, then frames at the new size).
    void resize(uint32_t w, uint32_t h) {
        vp = {0, 0, w, h};
        fx.setViewport(vp);
    }
    // One frame at host time `t` with an opaque input of red `id` / 255; false when the frame failed.
    bool frame(double t, int id) {
        host::InputTexture input;
        if (!input.create(host::Picture::filled(vp.width, vp.height, static_cast<uint8_t>(id), 0, 0, 255)))
            return false;
        fx.setHostTime(t);
        if (!testpipe::processFrame(fx, &input, fb, vp)) return false;
        pixels = fb.readRGBA32F();
        return true;
    }
    // Cell (column 0..7, row 0..1) of the last frame's picture, decoded from its four grey pixel columns.
    Vec4 cell(int column, int row = 0) const {
        const uint32_t y = (2 * static_cast<uint32_t>(row) + 1) * vp.height / 4;
        Vec4 v{};
        for (uint32_t k = 0; k < 4; ++k) {
            const uint32_t x = (2 * (4 * static_cast<uint32_t>(column) + k) + 1) * vp.width / 64;
            v[k] = pixels[(static_cast<size_t>(y) * fb.width() + x) * 4 + 3] * kDecode;
        }
        if (column == 1 && row == 0) v[2] = -v[2];  // the pre pass's lower clamp leaves negated
        return v;
    }
    static constexpr float kDecode = 131072.0f;

    const pipeline::EffectMemory& memory() const { return fx.frameSequence().memory(); }

    testfx::MemoryFx fx;
    host::HostFramebuffer fb;
    kit::ViewportStruct vp{0, 0, 0, 0};
    std::vector<float> pixels;
};

}  // namespace testmem
