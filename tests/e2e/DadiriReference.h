// A CPU rendering of the Dadiri effect's per-pixel main() from its written rule, in 32-bit float as the rule
// states, for comparison with what the built plug-in draws. It covers the effect pass alone: no inertia
// displacement, no 3D conversion, no motion reveal, no debris, render scale 1. It is written apart from the
// shader and from fxshow's model of it: the rule as written, plus the two departures the effect declares:
//  - the hashes' first step, fract(p x k), takes the whole multiples of 4096 out of p first and adds their
//    share fract(4096 k) back, so a step counter past 4096 keeps its variety (below 4096 it is the rule's
//    product, bit for bit);
//  - a data column falls K whole cells per 4096 s, its rule speed rounded, exactly at any time, and the cell
//    index its hashes see is taken modulo K, so the column closes where time wraps.
#pragma once

#include <array>
#include <cstdint>

#include "host/Texture.h"

namespace e2e {

// The uniform values the effect program reads, as the host set the parameters.
struct DadiriSettings {
    float palette = 0.0f;
    float background = 0.0f;
    float amount = 0.5f;
    float rate = 1.0f;
    float split = 0.5f;
    float smear = 0.5f;
    float data = 0.6f;
    float scanlines = 0.4f;
    float scope = 0.0f;
    float maskSource = 0.0f;
    float lumaKey = 0.12f;
};

// The input texture as the effect samples it: the picture in the bottom-left corner of a texture of
// allocated size (the rest filled with `padding`), linear filtering, clamped to its edges.
struct ReferenceInput {
    const host::Picture* picture = nullptr;
    uint32_t allocatedWidth = 0;   // 0: the picture's size
    uint32_t allocatedHeight = 0;
    std::array<uint8_t, 4> padding{0, 0, 0, 0};
};

// The rule's random choices, to hold other models of the effect to it (fxshow's, tools/fxshow/DadiriModel.h).
namespace rule {
float hash11(float p);
float hash21(float x, float y);
void hash22(float x, float y, float* a, float* b);
// A data column's cell under P at `time`: what its hashes see (column, cell index) and the place inside it.
void glyphCell(float px, float py, float time, float cell[2], float lp[2]);
}  // namespace rule

// The plug-in's `time` for a host time (host clock): seconds modulo 4096, floored, as a float below 4096.
float hostClockTime(double hostTime);

// The picture the effect pass writes into a width x height target at `time` seconds: premultiplied RGBA8,
// bottom row first.
host::Picture dadiriReference(const ReferenceInput& input, uint32_t width, uint32_t height, float time,
                              const DadiriSettings& settings);

}  // namespace e2e
