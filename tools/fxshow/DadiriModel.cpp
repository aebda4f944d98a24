/*
 * Computes on the CPU, in 32-bit float and in the shader's order of operations, the hashes and the
 * Dadiri effect's random choices built on them. Each choice hashes a floored glitch step or an
 * index and compares it with a share of a knob. glyphCell keeps a column's scroll exact at large
 * times by using integer sums. clockTime folds clock seconds into the 4096 s period.
 */
#include "tools/fxshow/DadiriModel.h"

#include <cmath>
#include <cstdint>

namespace fxshow::dadiri {

float fract(float v) { return v - std::floor(v); }

// fract(p x k) with the whole multiples of 4096 taken out of p first (the hashes' first step).
float hk(float p, float k) {
    // For whole w, fract(w x 4096 x k) equals fract(w x fract(4096 k)), so the product stays small
    // enough for float to keep its digits; p = 5000 gives w = 1 and a rest of 904.
    const float w = std::trunc(p * (1.0f / 4096.0f));
    return fract(w * fract(4096.0f * k) + (p - w * 4096.0f) * k);
}

float hash11(float p) {
    p = hk(p, 0.1031f);
    p *= p + 33.33f;
    p *= p + p;
    return fract(p);
}

float hash21(float x, float y) {
    // qz repeats the x hash, so x enters both d and the final product twice.
    const float qx = hk(x, 0.1031f), qy = hk(y, 0.1031f), qz = qx;
    const float d = qx * (qy + 33.33f) + qy * (qz + 33.33f) + qz * (qx + 33.33f);
    // q += d first, as the shader does, then (q.x + q.y) q.z: ((qx + d) + qy) + d rounds differently.
    return fract(((qx + d) + (qy + d)) * (qz + d));
}

Pair hash22(float x, float y) {
    float qx = hk(x, 0.1031f), qy = hk(y, 0.1030f), qz = hk(x, 0.0973f);
    const float d = qx * (qy + 33.33f) + qy * (qz + 33.33f) + qz * (qx + 33.33f);
    qx += d;
    qy += d;
    qz += d;
    return {fract((qx + qy) * qz), fract((qx + qz) * qy)};
}

float glitchStep(float time, float rate) { return std::floor(time * rate * 8.0f); }

float bands(float step) { return 18.0f + (90.0f - 18.0f) * hash11(step * 1.3f); }

float sliceShift(float uvY, float step, float amount) {
    const float bi = std::floor(uvY * bands(step));
    // At amount 1 a slice moves when its hash is below 0.55, by under 0.15 uv either way; a NaN
    // hash fails the test and the slice stays.
    if (!(hash21(bi, step) < amount * 0.55f)) return 0.0f;
    return (hash21(bi, step + 7.0f) - 0.5f) * 0.3f * amount;
}

Pair blockMove(float bx, float by, float step, float amount) {
    if (!(hash21(bx + step * 3.1f, by + step * 3.1f) < amount * 0.18f)) return {};
    const Pair h = hash22(bx + step, by + step);
    return {(h.x - 0.5f) * 0.12f, (h.y - 0.5f) * 0.12f};
}

// floor(step x 0.5) holds a row's smear for two glitch steps.
float smearHash(float uvY, float step) { return hash21(std::floor(uvY * 140.0f), std::floor(step * 0.5f)); }

bool smeared(float uvY, float step, float smear) { return smearHash(uvY, step) < smear * 0.2f; }

float splitDistance(float step, float split) { return split * 0.012f * (0.5f + hash11(step)); }

float columnSpeed(float xc) { return 0.35f * (0.5f + hash11(xc)); }

float columnHash(float xc, float step) { return hash21(xc, std::floor(step * 0.25f)); }

bool columnActive(float xc, float step, float data) { return columnHash(xc, step) <= data * 0.35f; }

Cell glyphCell(float px, float py, float time) {
    const float ch = kColumnWidth * 1.3f;
    const float xc = std::floor(px / kColumnWidth);
    // k is the speed in cells per 4096 s, rounded to a whole number, so the fall over whole
    // seconds is the integer ts x k in 1/4096 cells: the low 12 bits are the fraction and whole >>
    // 12 the whole cells. With k = 8192 at 1.5 s: whole = 8192, fallen = 1, cy = 2 + 1 +
    // floor(yc).
    const int k = static_cast<int>(std::nearbyint(0.35f * (0.5f + hash11(xc)) / ch * 4096.0f));
    const float ts = std::floor(time);
    const int whole = static_cast<int>(ts) * k;
    const float fallen = static_cast<float>(whole & 4095) / 4096.0f + (time - ts) * static_cast<float>(k) / 4096.0f;
    const float yc = py / ch + fract(fallen);
    int cy = (whole >> 12) + static_cast<int>(std::floor(fallen)) + static_cast<int>(std::floor(yc));
    // Floored modulo k: the column falls exactly k cells per 4096 s, so the index at 4096 matches
    // the index at 0 and a clock wrap leaves the column in place; cy = -3 with k = 8 becomes 5.
    cy -= k * static_cast<int>(std::floor(static_cast<float>(cy) / static_cast<float>(k)));
    return {xc, static_cast<float>(cy), fract(px / kColumnWidth), fract(yc)};
}

float litHash(const Cell& c, float time, float rate) {
    const float t4 = std::floor(time * rate * 4.0f);
    return hash21(c.x + t4, c.y + t4);
}

float digitHash(const Cell& c, float time, float rate) {
    const float t6 = std::floor(time * rate * 6.0f);
    return hash21(c.x * 1.7f + t6, c.y * 1.7f + t6);
}

bool cellLit(const Cell& c, float time, float rate) { return litHash(c, time, rate) >= 0.25f; }

int cellDigit(const Cell& c, float time, float rate) { return static_cast<int>(digitHash(c, time, rate) * 16.0f); }

float clockTime(Clock mode, double seconds) {
    constexpr double kPeriod = 4096.0;
    // Floored in both modes: a negative host time counts back from the period's end.
    (void)mode;
    // Floored, so -10 s gives 4086.
    double t = seconds - kPeriod * std::floor(seconds / kPeriod);
    if (!(t >= 0.0 && t < kPeriod)) t = 0.0;
    const float f = static_cast<float>(t);
    // A double just under 4096 can round up to 4096.0f; that value folds to 0, as the wrap would.
    return f >= 4096.0f ? 0.0f : f;
}

}  // namespace fxshow::dadiri
