// A moving subject through the built plug-in, for the motion and host-state tests: a striped block that
// steps right one pixel per frame over a still backdrop, rendered by a fresh instance at fixed host times.
// Rate 0 and Data 0 keep Dadiri's own picture independent of the frame clock.
#pragma once

#include <GL/glew.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/E2E.h"

namespace motione2e {

constexpr uint32_t kW = 96, kH = 64;
constexpr uint32_t kBlock = 16, kBlockY = 24;  // rows kBlockY .. kBlockY + kBlock - 1

inline uint32_t blockLeft(int frame) { return 8 + static_cast<uint32_t>(frame); }

// Premultiplied and opaque: a backdrop ramp, the block's one-pixel stripes fixed to the block.
inline host::Picture movingBlock(int frame) {
    host::Picture p = host::Picture::filled(kW, kH, 0, 0, 0, 255);
    const uint32_t left = blockLeft(frame);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            uint8_t* px = p.at(x, y);
            const bool block = x >= left && x < left + kBlock && y >= kBlockY && y < kBlockY + kBlock;
            if (block) {
                const uint8_t v = ((x - left) & 1) ? 230 : 25;
                px[0] = px[1] = px[2] = v;
            } else {
                px[0] = static_cast<uint8_t>(60 + x);
                px[1] = static_cast<uint8_t>(90 + y);
                px[2] = 120;
            }
        }
    return p;
}

using ParamList = std::vector<std::pair<std::string, float>>;

inline ParamList steadyDadiri(ParamList more) {
    ParamList p = {{"Rate", 0.0f}, {"Data", 0.0f}};
    p.insert(p.end(), more.begin(), more.end());
    return p;
}

// `frames` frames 1/60 s apart into a host framebuffer cleared to transparent black before each; `hostState`
// (when given) is set after the host binds its framebuffer and undone after the call; `afterCall` (when
// given) runs right after the call, before the undoing. The last picture.
inline host::Picture render(const ParamList& params, int frames, const std::function<void()>& hostState = nullptr,
                            const std::function<void()>& afterCall = nullptr) {
    host::Picture out;
    host::PluginLibrary* lib = e2e::dadiri();
    if (!lib) return out;
    host::HostFramebuffer fb;
    if (!fb.create(kW, kH)) {
        ADD_FAILURE() << "no host framebuffer";
        return out;
    }
    host::Instance fx = lib->instantiate({0, 0, kW, kH});
    if (!fx.valid()) {
        ADD_FAILURE() << "no instance";
        return out;
    }
    for (const auto& [name, value] : params) EXPECT_EQ(fx.setParam(name, value), kit::kFFSuccess) << name;
    for (int f = 0; f < frames; ++f) {
        host::InputTexture input;
        if (!input.create(movingBlock(f))) {
            ADD_FAILURE() << "no input";
            return out;
        }
        fb.clear(0, 0, 0, 0);
        fb.bind();
        if (hostState) hostState();
        fx.setTime(10.0 + f / 60.0);
        EXPECT_EQ(fx.processFrame(input.record(), fb.fbo()), kit::kFFSuccess) << "frame " << f;
        if (afterCall) afterCall();
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_COLOR_LOGIC_OP);
        glLogicOp(GL_COPY);
        glDisable(GL_RASTERIZER_DISCARD);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        for (GLenum i = 0; i < host::GLState::kClipDistances; ++i) glDisable(GL_CLIP_DISTANCE0 + i);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        for (GLuint unit = 0; unit < host::GLState::kUnits; ++unit) glBindSampler(unit, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    out.width = kW;
    out.height = kH;
    out.rgba = fb.readRGBA8();
    return out;
}

}  // namespace motione2e
