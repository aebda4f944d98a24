// A CPU replica of the debris reach pass (pipeline/debris/debris_reach.frag: every row a piece's pixels share,
// the reach and the box round what it draws) and of the composite's coverage of one piece at one point
// (debris_composite.frag, steps 5 to 19: the outline, the end-of-life blob, fade and depth, the cut at 0.001),
// in single precision like the shaders. The bound test (test_debris_bounds.cpp) checks the reach and box
// against the coverage over sampled pieces; a GL test checks the rows against the reach pass itself, so the
// replica cannot drift from the shaders.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "pipeline/debris/DebrisHash.h"
#include "pipeline/debris/MaterialPresets.h"

namespace debrisbounds {

using Row = std::array<float, 4>;

// The state texels of one piece: S0 position, velocity; S1 life, gravity, angle, spin; S2 size, seed,
// spawned, life scale; S3 depth, depth velocity, tilt, tilt speed.
struct PieceState {
    Row s[4] = {};
};

struct ReachInputs {
    int piece = 0;  // its index (the flicker hash)
    float lastDt = 1.0f / 60.0f;
    float ptime = 0.0f;
    float aspect = 1.0f;
    debris::MaterialPreset m{};
};

// Row 0 is centre, reach and shadow reach; row 1 the angle and tilt trig; row 2 lighting; row 3
// drawn centre, size and blur; row 4 motion direction, squeeze and phase; row 5 fade and depth;
// row 6 shadow and growth; row 7 shape-specific values; row 8 the drawn box.
struct Rows {
    Row r[9] = {};
};

namespace detail {

// Kept below the composite's 0.001 cut, so radii solved against it come out slightly larger than
// what is drawn.
constexpr float kCut = 0.00098f;
constexpr float kBlobCut = 0.2f * kCut;
constexpr float kShadowCut = 0.0005f;
constexpr float kTwoPi = 6.2831853f;
// Twinkle and streak frequencies are rounded to a whole number of cycles per kTimeWrap, so each
// sine repeats exactly over that span of ptime.
constexpr float kTimeWrap = 4096.0f;

inline float clampf(float x, float a, float b) { return std::min(std::max(x, a), b); }
inline float smoothstepf(float a, float b, float x) {
    const float t = clampf((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}
inline float fractf(float x) { return x - std::floor(x); }
inline float mixf(float a, float b, float t) { return a + (b - a) * t; }
inline float len2(float x, float y) { return std::sqrt(x * x + y * y); }

// Returns the radius, in size units, beyond which the shape's coverage with peak scale k stays at
// or below kShapeCut, or 0 when it never rises above the cut. Shapes 4 and 5 use 20 bisection
// steps on a bound that falls with r, and return hi, the outer end.
inline float shapeRadius(int shape, float grow, float k, float tw, float kShapeCut) {
    if (shape == 4) {
        // The scale matches the composite, which multiplies the three lobes by 0.32 and divides by
        // grow².
        const float c = 0.32f * k / (grow * grow);
        if (2.3f * c <= kShapeCut) return 0.0f;
        // With all three weights (1 + 0.7 + 0.6 = 2.3) and each lobe centre at most 0.45 from the
        // origin, coverage at 0.45 + sqrt(ln(2.3c/cut)/2.2) is at most the cut, so this is a valid
        // starting upper end.
        float lo = 0.0f, hi = 0.45f + std::sqrt(std::log(2.3f * c / kShapeCut) / 2.2f);
        for (int n = 0; n < 20; ++n) {
            const float r = 0.5f * (lo + hi);
            const float d = std::max(r - 0.45f, 0.0f), d2 = std::max(r - 0.4f, 0.0f);
            // Bounds each lobe from above by its distance past the lobe centres' radii, 0.45 and
            // 0.4.
            const float f = c * (std::exp(-2.2f * r * r) + 0.7f * std::exp(-3.0f * d * d) + 0.6f * std::exp(-3.5f * d2 * d2));
            (f <= kShapeCut ? hi : lo) = r;
        }
        return hi;
    }
    if (shape == 5) {
        tw = std::max(tw, 0.0f);
        // The peak at r = 0 is k·(tw·(1 + 0.5 + 0.5) + 0.18).
        if ((2.0f * tw + 0.18f) * k <= kShapeCut) return 0.0f;
        // The starting upper end is the larger of two closed-form radii, one for the 0.18 halo
        // term and one for the twinkle-weighted terms.
        float lo = 0.0f, hi = std::max(std::sqrt(std::max((0.36f * k / kShapeCut - 1.0f) / 10.0f, 0.0f)),
                                       std::sqrt(std::max(std::log(4.0f * tw * k / kShapeCut), 0.0f) / 1.5f));
        for (int n = 0; n < 20; ++n) {
            const float r = 0.5f * (lo + hi);
            const float f = k * (tw * (std::exp(-14.0f * r * r) + 0.5f * std::exp(-1.5f * r * r) + 0.5f * std::exp(-15.55f * r)) +
                                 0.18f / (1.0f + 10.0f * r * r));
            (f <= kShapeCut ? hi : lo) = r;
        }
        return hi;
    }
    // Fixed outlines: shape 0's radius reaches at most 0.72 + 0.14 + 0.08 = 0.94, shape 1's
    // polygon vertices lie at 0.82, and the others are bounded by 1.
    if (k <= kShapeCut) return 0.0f;
    if (shape == 0) return 0.95f;
    if (shape == 1) return 0.82f;
    return 1.0f;
}

// fract of a product, so the result lies in [0, 1); it gives shape 7 its factor between 0.8 and
// 1.2.
inline float h21(float px, float py) {
    px = fractf(px * 123.34f);
    py = fractf(py * 456.21f);
    const float d = px * (px + 45.32f) + py * (py + 45.32f);
    px += d;
    py += d;
    return fractf(px * py);
}

}  // namespace detail

// Every row of the reach pass for one piece.
inline Rows reachRows(const PieceState& p, const ReachInputs& in) {
    using namespace detail;
    const debris::MaterialPreset& m = in.m;
    const int shape = m.mShape;
    const Row &S0 = p.s[0], &S1 = p.s[1], &S2 = p.s[2], &S3 = p.s[3];
    // life is 1 at spawn and falls to 0, so age grows from 0 to mLife.
    const float z = S3[0], life = S1[0], ph = S2[1];
    const float age = (1.0f - life) * m.mLife;
    // The denominator is floored at 0.35, so depth near -2 gives a factor of at most about 5.7
    // instead of a blow-up.
    const float persp = 2.0f / std::max(2.0f + z, 0.35f);
    const float ctrx = in.aspect * 0.5f, ctry = 0.5f;
    // Positions are scaled about the picture centre (aspect/2, 1/2), with x in picture heights.
    const float cpx = ctrx + (S0[0] * in.aspect - ctrx) * persp, cpy = ctry + (S0[1] - ctry) * persp;
    const float vx = S0[2] * in.aspect * persp, vy = S0[3] * persp;
    const float spd = len2(vx, vy);
    const float sz0 = S2[0] * persp;
    // endB is 0 while life is at least 0.5, then rises to 1 at life 0.
    const float endB = 1.0f - smoothstepf(0.0f, 0.5f, life);
    const float grow = 1.0f + m.mExpand * (1.0f - life);
    // The size is floored at 1e-5 because later steps divide by it.
    const float sz = std::max(sz0 * grow * (1.0f + 0.35f * endB), 1e-5f);
    // Half the frame's travel in units of the size: speed 0.6, lastDt 1/60 and sz 0.01 give
    // 0.6/60·0.5/0.01 = 0.5.
    const float blurLen = spd * in.lastDt * 0.5f / std::max(sz, 0.0001f);
    float dx = cpx, dy = cpy;  // drawn centre
    // A quantised piece is snapped to the centre of a grid cell at least 0.004 wide, so its drawn
    // centre can sit up to half a cell off cpx; the reach adds that offset.
    if (m.mQuant > 0.5f) {
        const float q = std::max(sz, 0.004f);
        dx = (std::floor(cpx / q) + 0.5f) * q;
        dy = (std::floor(cpy / q) + 0.5f) * q;
    } else {
        dx += m.mFlutA / std::max(m.mFlutW, 0.001f) * std::sin(m.mFlutW * age + ph) * persp;
    }
    const float hgt = S0[1] - 0.03f;
    // A shadow exists only near the bottom (S0 y below 0.23) and while the piece is alive.
    const bool shadow = hgt < 0.2f && life >= 0.001f;
    const float spread = std::max(sz0 * sz0 * 2.0f, 1e-6f);
    const float a = S1[2] + (m.mFlutW > 0.0f ? 0.7f * std::sin(m.mFlutW * age + ph * 1.3f) : 0.0f);
    const float tilt = S3[2] + (m.mFlutW > 0.0f ? 0.9f * std::sin(m.mFlutW * 0.7f * age + ph) : 0.0f);
    const Row trig = {std::cos(a), std::sin(a), std::cos(tilt), std::sin(tilt)};
    // The tilt foreshortening is floored at 0.2, or 0.38 for shape 2, so the shape never collapses
    // to a line; coverage divides lx by it.
    const float fore = std::max(std::fabs(trig[2]), shape == 2 ? 0.38f : 0.2f);
    const bool moving = spd > 0.0001f;
    // The unit motion direction; a still shape 3 or 6 falls back to straight down or up, and other
    // still shapes get a zero direction.
    float ex = 0.0f, ey = 0.0f;
    if (moving) {
        ex = vx / spd;
        ey = vy / spd;
    } else if (shape == 3) {
        ey = -1.0f;
    } else if (shape == 6) {
        ey = 1.0f;
    }
    const bool squeezed = moving && shape != 3 && shape != 6 && m.mQuant <= 0.5f;
    const float dof = clampf(std::fabs(z) * 0.35f, 0.0f, 0.6f);
    const float cover = (1.0f - dof * 0.35f) * (smoothstepf(0.0f, 0.3f, life) / (1.0f + blurLen * 0.3f));
    // With ph a whole number, 14·4096/(2π) ≈ 9126.8 rounds to 9127 cycles per wrap.
    const float twinkleCycles = std::floor((14.0f + 10.0f * fractf(ph)) * (kTimeWrap / kTwoPi) + 0.5f);
    const float twinkle = mixf(
        1.0f, 0.55f + 0.45f * std::sin(kTwoPi * fractf(in.ptime * (twinkleCycles / kTimeWrap)) + 5.0f * ph), m.mTwinkle);
    const float streak =
        mixf(1.0f, 0.7f + 0.3f * std::sin(kTwoPi * fractf(in.ptime * (19557.0f / kTimeWrap)) + 7.0f * ph), m.mTwinkle);
    const bool square = shape >= 8 || shape < 0;
    // A square piece is hidden for a whole 1/15 s step when its random draw for that step is below
    // 0.18; row 7 carries this so coverage returns 0.
    const bool flickered =
        square && debris::pieceRandom(in.piece, static_cast<uint32_t>(std::floor(in.ptime * 15.0f)),
                                      debris::stream::kFlicker) < 0.18f;

    Rows out;
    // Rows 0 and 8.
    {
        float shadowReach = -1.0f;
        if (shadow)
            shadowReach =
                std::sqrt(spread * std::max(std::log(0.5f / kShadowCut) - std::max(hgt, 0.0f) * 12.0f, 0.0f)) * 1.01f + 1e-5f;
        // k is the coverage peak after the end fade and cover, the same factors the composite
        // applies last.
        const float k = (1.0f - 0.85f * endB) * cover;
        const float kShapeCut = endB > 0.0f ? 0.8f * kCut : kCut;
        const float len = shape == 3 ? 1.0f + m.mStretch * spd * 8.0f + blurLen : 1.0f + m.mStretch * spd * 14.0f + blurLen;
        float R = 0.0f, w = 0.0f;
        if (life > 0.0f && !flickered) {
            if (shape == 6)
                w = streak * k > kShapeCut ? std::sqrt(std::log(streak * k / kShapeCut) / 6.0f) : 0.0f;
            else
                R = shapeRadius(shape, grow, k, twinkle, kShapeCut);
        }
        // When the shape itself gives 0, the end mix leaves 0.35·blob, and the blob's peak is
        // 0.85, so the blob term peaks at 0.35·0.85 = 0.2975 times endB·k.
        const float blobK = 0.2975f * endB * k;
        const float blobR =
            life > 0.0f && !flickered && blobK > kBlobCut ? std::sqrt(std::log(blobK / kBlobCut) / 1.6f) : 0.0f;
        const bool draws = shape == 6 ? w > 0.0f : R > 0.0f;
        float r = 0.0f;
        if (shape == 3)
            r = draws ? len : 0.0f;
        else if (shape == 6)
            r = draws ? std::sqrt(len * len + w * w) : 0.0f;
        else
            r = R * (1.0f + blurLen);
        r = std::max(r, blobR * (1.0f + blurLen));
        // The reach is the radius in size units times sz, plus any quantise or flutter offset,
        // widened by 1% and 1e-5; -1 marks a piece that draws nothing.
        const float reach = draws || blobR > 0.0f ? (r * sz + len2(dx - cpx, dy - cpy)) * 1.01f + 1e-5f : -1.0f;
        out.r[0] = {cpx, cpy, reach, shadowReach};
        Row o = {cpx - reach, cpy - reach, cpx + reach, cpy + reach};
        if (reach >= 0.0f) {
            const float b = squeezed ? blurLen : 0.0f;
            // The box is kept in size units relative to the drawn centre and is only used to
            // tighten the reach square o.
            float box[4] = {1e9f, 1e9f, -1e9f, -1e9f};
            auto add = [&](float lx, float ly, float hx, float hy) {
                box[0] = std::min(box[0], lx);
                box[1] = std::min(box[1], ly);
                box[2] = std::max(box[2], hx);
                box[3] = std::max(box[3], hy);
            };
            // m0 and m1 are the rows of the map from shape space to picture offsets: scale x by u,
            // rotate by the angle, then undo the composite's squeeze. Row 4's factor s = 1 -
            // 1/(1+blurLen) removes part of the motion component, and its inverse adds
            // blurLen·e·eᵀ, hence b.
            auto rowsOfM = [&](float u, float m0[2], float m1[2]) {
                const float r0[2] = {trig[0] * u, -trig[1]}, r1[2] = {trig[1] * u, trig[0]};
                const float al[2] = {ex * r0[0] + ey * r1[0], ex * r0[1] + ey * r1[1]};
                m0[0] = r0[0] + b * ex * al[0];
                m0[1] = r0[1] + b * ex * al[1];
                m1[0] = r1[0] + b * ey * al[0];
                m1[1] = r1[1] + b * ey * al[1];
            };
            if (blobR > 0.0f) {
                float m0[2], m1[2];
                rowsOfM(fore, m0, m1);
                // A disk of radius blobR under a linear map reaches |row| · blobR along each axis.
                const float x = blobR * len2(m0[0], m0[1]), y = blobR * len2(m1[0], m1[1]);
                add(-x, -y, x, y);
            }
            if (draws) {
                float ext[2] = {0.0f, 0.0f}, mid[2] = {0.0f, 0.0f};
                if (shape == 3) {
                    // An ellipse with semi-axis len along e and 1 across reaches sqrt((len·ex)² +
                    // ey²) in x.
                    ext[0] = len2(len * ex, ey);
                    ext[1] = len2(len * ey, ex);
                } else if (shape == 6) {
                    // Sweeps qx/len from -1 to 0.3 in 130 slices of 0.01, outside which the
                    // along-profile is 0. Clamping -0.1 into a slice picks its point nearest the
                    // plateau where the profile is 1, so f is the slice's largest value.
                    for (int j = 0; j < 130; ++j) {
                        const float ta = -1.0f + 0.01f * static_cast<float>(j), tb = ta + 0.01f;
                        const float t = clampf(-0.1f, ta, tb);
                        const float f = smoothstepf(-1.0f, -0.2f, t) * (1.0f - smoothstepf(0.0f, 0.3f, t)) * streak * k;
                        if (f <= kShapeCut) continue;
                        const float y = std::sqrt(std::log(f / kShapeCut) / 6.0f);
                        const float a0x = ta * len * ex, a0y = ta * len * ey, a1x = tb * len * ex, a1y = tb * len * ey;
                        const float acx = y * std::fabs(ey), acy = y * std::fabs(ex);
                        add(std::min(a0x, a1x) - acx, std::min(a0y, a1y) - acy, std::max(a0x, a1x) + acx,
                            std::max(a0y, a1y) + acy);
                    }
                } else if (square) {
                    // The composite's square is |offset| ≤ 0.7 in picture axes after the squeeze,
                    // so each extent is 0.7 times the absolute row sum of I + b·e·eᵀ.
                    ext[0] = 0.7f * (std::fabs(1.0f + b * ex * ex) + std::fabs(b * ex * ey));
                    ext[1] = 0.7f * (std::fabs(b * ex * ey) + std::fabs(1.0f + b * ey * ey));
                } else {
                    // The x scale: shape 2's width is 0.42 foreshortened, shapes 0 and 1 use fore,
                    // and the other shapes are not foreshortened.
                    const float u = shape == 2 ? 0.42f * fore : shape <= 1 ? fore : 1.0f;
                    float m0[2], m1[2];
                    rowsOfM(u, m0, m1);
                    ext[0] = R * len2(m0[0], m0[1]);
                    ext[1] = R * len2(m1[0], m1[1]);
                    // Samples the wobbly outline at 64 angles, pads each axis by a small margin,
                    // and clips the result to the circle bound. Zeroing ext afterwards makes the
                    // final add cover only the centre.
                    if (shape == 0) {
                        float c[4] = {1e9f, 1e9f, -1e9f, -1e9f};
                        for (int j = 0; j < 64; ++j) {
                            const float th = kTwoPi * static_cast<float>(j) / 64.0f;
                            const float rr = 0.72f + 0.14f * std::sin(3.0f * th + ph) + 0.08f * std::sin(5.0f * th + 1.7f * ph);
                            const float v0 = rr * std::cos(th), v1 = rr * std::sin(th);
                            const float d0 = m0[0] * v0 + m0[1] * v1, d1 = m1[0] * v0 + m1[1] * v1;
                            c[0] = std::min(c[0], d0), c[1] = std::min(c[1], d1);
                            c[2] = std::max(c[2], d0), c[3] = std::max(c[3], d1);
                        }
                        const float sx = 0.00705f * len2(m0[0], m0[1]), sy = 0.00705f * len2(m1[0], m1[1]);
                        add(std::max(c[0] - sx, -ext[0]), std::max(c[1] - sy, -ext[1]), std::min(c[2] + sx, ext[0]),
                            std::min(c[3] + sy, ext[1]));
                        ext[0] = ext[1] = 0.0f;
                    }
                    if (shape == 1) {
                        // The side count is 3, 4 or 5, and a convex polygon's box is the box of
                        // its vertices.
                        const float n = 3.0f + std::floor(fractf(ph * 0.37f) * 3.0f);
                        for (int j = 0; j < 5 && static_cast<float>(j) < n; ++j) {
                            const float t = kTwoPi * static_cast<float>(j) / n - ph;
                            const float v0 = 0.82f * std::cos(t), v1 = 0.82f * std::sin(t);
                            const float d0 = m0[0] * v0 + m0[1] * v1, d1 = m1[0] * v0 + m1[1] * v1;
                            add(d0, d1, d0, d1);
                        }
                        ext[0] = ext[1] = 0.0f;
                    }
                }
                add(mid[0] - ext[0], mid[1] - ext[1], mid[0] + ext[0], mid[1] + ext[1]);
            }
            // The padding is 1% of the largest box extent plus 1e-5, in the same units as the
            // reach.
            const float pad = 0.01f * std::max(std::max(std::fabs(box[0]), std::fabs(box[2])),
                                               std::max(std::fabs(box[1]), std::fabs(box[3]))) * sz + 1e-5f;
            // Intersects the reach square with the box moved to the drawn centre and scaled by sz.
            o = {std::max(o[0], dx + box[0] * sz - pad), std::max(o[1], dy + box[1] * sz - pad),
                 std::min(o[2], dx + box[2] * sz + pad), std::min(o[3], dy + box[3] * sz + pad)};
        }
        // Any non-finite corner turns the whole box into an empty one whose high corner lies below
        // its low corner.
        for (float& v : o)
            if (!std::isfinite(v)) o = {0.0f, 0.0f, -1.0f, -1.0f};
        out.r[8] = o;
    }
    out.r[1] = trig;
    {
        // Row 2 is the lighting; the coverage does not need it, the comparison with the pass does.
        float nx = trig[0] * trig[3], ny = trig[1] * trig[3], nz = trig[2];
        const float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
        nx /= nl, ny /= nl, nz /= nl;
        const float kx = -0.4472f, ky = 0.6202f, kz = 0.6202f;
        const float nk = nx * kx + ny * ky + nz * kz;
        const float rz = 2.0f * nk * nz - kz;  // reflect(-k, n).z
        out.r[2] = {std::fabs(nk), std::pow(std::max(rz, 0.0f), 40.0f) * 0.8f, std::exp(-std::max(hgt, 0.0f) * 10.0f),
                    0.72f + 0.56f * fractf(ph * 3.17f)};
    }
    out.r[3] = {dx, dy, sz, blurLen};
    out.r[4] = {ex, ey, squeezed ? 1.0f - 1.0f / (1.0f + blurLen) : 0.0f, ph};
    // In front (z > 0) the third value darkens to no less than 1 - 0.45 = 0.55.
    out.r[5] = {endB, cover, z > 0.0f ? 1.0f - clampf(z * 0.18f, 0.0f, 0.45f) : 1.0f, z};
    // The third value is grow², which coverage divides shape 4 by, so the cloud fades as it
    // expands.
    out.r[6] = {spread, shadow ? std::exp(-std::max(hgt, 0.0f) * 12.0f) * 0.5f : 0.0f, grow * grow, 0.0f};
    Row r7 = {0.0f, 0.0f, 0.0f, 0.0f};
    if (shape == 1) {
        r7[0] = 3.0f + std::floor(fractf(ph * 0.37f) * 3.0f);
    } else if (shape == 3) {
        r7[0] = 1.0f + m.mStretch * spd * 8.0f + blurLen;
    } else if (shape == 4) {
        // The two lobe offsets, at radii 0.45 and 0.4, turn in opposite directions as the piece
        // ages.
        const float rot = age * (0.6f + 0.4f * fractf(ph));
        r7 = {std::cos(ph + rot) * 0.45f, std::sin(ph + rot) * 0.45f, std::cos(1.7f * ph - rot) * 0.4f,
              std::sin(1.7f * ph - rot) * 0.4f};
    } else if (shape == 5) {
        r7[0] = twinkle;
    } else if (shape == 6) {
        r7[0] = 1.0f + m.mStretch * spd * 14.0f + blurLen;
        r7[1] = streak;
        r7[2] = smoothstepf(0.0f, 1.0f, age / std::max(m.mLife, 0.001f));
    } else if (shape == 7) {
        r7[0] = 0.8f + 0.4f * detail::h21(static_cast<float>(in.piece), 3.0f);
    } else if (square) {
        r7[0] = flickered ? 0.0f : 1.0f;
    }
    out.r[7] = r7;
    return out;
}

// The composite's coverage of the piece at P (picture heights, x scaled by the aspect) after the fade, as it
// is compared with the cut: the piece is drawn there when this is above 0.001. 0 where it is skipped.
inline float coverage(const Rows& rows, int shape, float px, float py) {
    using namespace detail;
    // Reads only rows 1 and 3 to 7, so the piece's state is needed only through reachRows.
    const Row &R3 = rows.r[3], &R4 = rows.r[4], &R5 = rows.r[5], &R6 = rows.r[6], &R7 = rows.r[7], &trig = rows.r[1];
    const float sz = R3[2], ph = R4[3], endB = R5[0];
    float dpx = px - R3[0], dpy = py - R3[1];
    // Removes the fraction R4[2] of the offset along the motion: with blurLen 1 the factor is 0.5,
    // so a point 2 sizes ahead counts as 1.
    const float s = (dpx * R4[0] + dpy * R4[1]) * R4[2];
    dpx -= R4[0] * s;
    dpy -= R4[1] * s;
    const float ct = trig[2];
    const float fore = std::max(std::fabs(ct), shape == 2 ? 0.38f : 0.2f);
    const float ca = trig[0], sa = trig[1];
    // Rotates by minus the angle into the piece's frame, in size units.
    const float lx = (ca * dpx + sa * dpy) / sz, ly = (-sa * dpx + ca * dpy) / sz;
    const float lfx = lx / fore, lfy = ly;
    // Gives 0 when both arguments are within 1e-20 of zero, like the guarded atan.
    auto satan = [](float y, float x) { return std::fabs(x) + std::fabs(y) < 1e-20f ? 0.0f : std::atan2(y, x); };
    float m = 0.0f;
    if (shape == 0) {
        const float th = satan(lfy, lfx);
        const float rr = 0.72f + 0.14f * std::sin(3.0f * th + ph) + 0.08f * std::sin(5.0f * th + 1.7f * ph);
        m = 1.0f - smoothstepf(rr - 0.06f, rr, len2(lfx, lfy));
    } else if (shape == 1) {
        const float nn = R7[0];
        const float th = satan(lfy, lfx) + ph;
        const float per = 6.28318f / nn;
        // Distance factor to a regular polygon's edge: 1 at a vertex and cos(π/n) at an edge
        // midpoint.
        const float rp = std::cos(3.14159f / nn) / std::cos(th - per * std::floor(th / per) - 3.14159f / nn);
        m = 1.0f - smoothstepf(0.82f * rp - 0.03f, 0.82f * rp, len2(lfx, lfy));
    } else if (shape == 2) {
        const float w = 0.42f * std::pow(std::max(1.0f - lfy * lfy, 0.0f), 0.7f);
        // A leaf shape: its half-width peaks at 0.42 mid-length, and it is cut off past |lfy| = 1.
        m = (1.0f - smoothstepf(w - 0.05f, w, std::fabs(lfx))) * (std::fabs(lfy) <= 1.0f ? 1.0f : 0.0f);
    } else if (shape == 3) {
        float qx = (dpx * R4[0] + dpy * R4[1]) / sz;
        const float qy = (R4[0] * dpy - R4[1] * dpx) / sz;
        qx /= R7[0];
        m = 1.0f - smoothstepf(0.85f, 1.0f, len2(qx, qy));
    } else if (shape == 4) {
        const float r = len2(lx, ly);
        const float d1x = lx - R7[0], d1y = ly - R7[1], d2x = lx - R7[2], d2y = ly - R7[3];
        m = (std::exp(-2.2f * r * r) + 0.7f * std::exp(-3.0f * (d1x * d1x + d1y * d1y)) +
             0.6f * std::exp(-3.5f * (d2x * d2x + d2y * d2y))) *
            0.32f;
    } else if (shape == 5) {
        const float r = len2(lx, ly);
        m = (std::exp(-14.0f * r * r) + (std::exp(-22.0f * std::fabs(lx)) * std::exp(-1.5f * ly * ly) +
                                         std::exp(-22.0f * std::fabs(ly)) * std::exp(-1.5f * lx * lx)) *
                                            0.5f) *
            R7[0];
    } else if (shape == 6) {
        const float qx = (dpx * R4[0] + dpy * R4[1]) / sz;
        const float qy = (R4[0] * dpy - R4[1] * dpx) / sz;
        const float len = R7[0];
        const float along = clampf(qx / len, -1.0f, 0.3f);
        m = std::exp(-6.0f * qy * qy) * smoothstepf(-1.0f, -0.2f, along) * (1.0f - smoothstepf(0.0f, 0.3f, qx / len)) * R7[1];
    } else if (shape == 7) {
        m = 1.0f - smoothstepf(0.7f, 1.0f, len2(lx, ly));
    } else {
        // A flickered square gives 0 before the fade and cover are applied.
        if (R7[0] < 0.5f) return 0.0f;
        const float box = std::max(std::fabs(dpx / sz), std::fabs(dpy / sz));
        m = box <= 0.7f ? 1.0f : 0.0f;
    }
    if (shape == 4)
        m /= R6[2];
    else if (shape == 5)
        m += 0.18f / (1.0f + (lx * lx + ly * ly) * 10.0f);
    const float blob = std::exp(-(lfx * lfx + lfy * lfy) * 1.6f) * 0.85f;
    // Near the end the shape blends toward a soft blob with peak 0.85, and the whole is dimmed by
    // up to 85%.
    m = mixf(m, std::min(m, blob) + blob * 0.35f, endB) * (1.0f - 0.85f * endB);
    m *= R5[1];
    return m;
}

}  // namespace debrisbounds
