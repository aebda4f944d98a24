/*
 * Renders the effect pass on the CPU, pixel by pixel. dadiriReference maps each output pixel
 * centre to a uv point and calls shade. shade reads the input through Sampler, which filters
 * bilinearly inside the picture's texels. It builds a mask with maskAt, posterises the distorted
 * source into palette roles, composites over the chosen background and lays glyph columns on top.
 * The hashes and glyphCell supply every random choice, keyed by a step counter derived from time
 * and rate, and the rule namespace exposes them to other models. Colour and position work is
 * float; glyphCell's fall uses double and integers so it stays exact at large times.
 */
#include "tests/e2e/DadiriReference.h"

#include <algorithm>
#include <cmath>


namespace e2e {

namespace {

// Just enough of GLSL's vector arithmetic, all in float.
struct V2 {
    float x, y;
};
struct V3 {
    float x, y, z;
};
struct V4 {
    float r, g, b, a;
};

// As in GLSL, the result stays in [0, 1) for negative v too: fract(-0.25) = 0.75.
float fract(float v) { return v - std::floor(v); }
float clamp01(float v) { return std::min(std::max(v, 0.0f), 1.0f); }
float mix(float a, float b, float t) { return a * (1.0f - t) + b * t; }

// Takes straight (not premultiplied) colour, with the Rec. 601 weights.
float luma(V3 c) { return c.x * 0.299f + c.y * 0.587f + c.z * 0.114f; }

// Splits a 0xRRGGBB integer into three channels in 0..1.
V3 hex(int h) {
    return {static_cast<float>((h >> 16) & 255) / 255.0f, static_cast<float>((h >> 8) & 255) / 255.0f,
            static_cast<float>(h & 255) / 255.0f};
}

// Roles: background, dark, mid, light, highlight, text.
constexpr int kPalettes[30] = {
    0xd8001a, 0x120000, 0xff3b00, 0xffd400, 0xfff6d0, 0xffffff,  // Red Alert
    0x001aff, 0x000010, 0x00e5ff, 0xff00c8, 0xffffff, 0xffffff,  // Cyber
    0x0a2a00, 0x000000, 0x39ff14, 0xe8ff00, 0xffffff, 0x9dff6a,  // Toxic
    0x111111, 0x000000, 0x6a6a6a, 0xd0d0d0, 0xffffff, 0xffffff,  // Mono
    0xff5a00, 0x1a0030, 0xff006e, 0xffe600, 0xffffff, 0x1a0030,  // Sunset
};

// Each palette is six consecutive entries. Out-of-range indices are clamped, so palette 7 reads
// palette 4 and role -1 reads role 0.
V3 role(int palette, int r) { return hex(kPalettes[std::clamp(palette, 0, 4) * 6 + std::clamp(r, 0, 5)]); }

// 5 x 5 digit bitmaps, bit 24 top-left.
constexpr int kDigits[16] = {15324974, 4591758,  31504927, 31496254, 19496002, 33060926, 15235630, 32540804,
                             15252014, 15252526, 15269425, 32045630, 16269839, 32032318, 33061407, 33061392};

// Maps the local position onto a 6 x 7 grid. The first five columns and rows 1..5 hold the bitmap;
// the sixth column and rows 0 and 6 stay empty as spacing. Rows count up from the bottom, so gy
// flips them: lp = (0.1, 0.8) gives cx 0, cy 5, gy 0 and reads bit 24.
float glyph(V2 lp, int digit) {
    const float cx = std::floor(lp.x * 6.0f), cy = std::floor(lp.y * 7.0f);
    if (cx > 4.0f || cy < 1.0f || cy > 5.0f) return 0.0f;
    const int gx = static_cast<int>(cx);
    const int gy = 5 - static_cast<int>(cy);
    return static_cast<float>((kDigits[std::clamp(digit, 0, 15)] >> (24 - (gy * 5 + gx))) & 1);
}

// Clamps colour and alpha to 0..1 before premultiplying, so the unclamped fringe mixes in shade
// cannot leave the range here.
V4 outPM(V3 c, float a) {
    a = clamp01(a);
    return {clamp01(c.x) * a, clamp01(c.y) * a, clamp01(c.z) * a, a};
}

// Premultiplied source-over.
V4 over(V4 top, V4 under) {
    const float k = 1.0f - top.a;
    return {top.r + under.r * k, top.g + under.g * k, top.b + under.b * k, top.a + under.a * k};
}

// Any non-finite channel yields transparent black. Colour channels are capped at alpha so the
// result stays valid premultiplied.
V4 safePM(V4 x) {
    if (!std::isfinite(x.r) || !std::isfinite(x.g) || !std::isfinite(x.b) || !std::isfinite(x.a)) return {0, 0, 0, 0};
    const float a = clamp01(x.a);
    return {std::min(clamp01(x.r), a), std::min(clamp01(x.g), a), std::min(clamp01(x.b), a), a};
}

// Hermite ramp from 0 at e0 to 1 at e1, as in GLSL.
float smoothstep(float e0, float e1, float x) {
    const float t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

// The hashes' first step: fract(p x k), with the whole multiples of 4096 taken out of p and their share
// fract(4096 k) added back (the declared departure; below 4096 w is 0 and this is fract(p x k)).
float firstStep(float p, float k) {
    // Example: p = 5000 gives w = 1 and fract(fract(4096 k) + 904 k). trunc rounds toward zero, so
    // p = -5000 gives w = -1.
    const float w = std::trunc(p / 4096.0f);
    return fract(w * fract(4096.0f * k) + (p - w * 4096.0f) * k);
}

// Hash without Sine, as the rule writes it: q = fract((p.x, p.y, p.x) x k); q += dot(q, q.yzx + 33.33).
float hash11(float p) {
    // The three steps of the one-component hash; the final fract keeps the result in [0, 1).
    p = firstStep(p, 0.1031f);
    p = p * (p + 33.33f);
    p = p * (p + p);
    return fract(p);
}

V3 mixedUp(V3 q) {
    // d is dot(q, q.yzx + 33.33), added to every component.
    const float d = q.x * (q.y + 33.33f) + q.y * (q.z + 33.33f) + q.z * (q.x + 33.33f);
    return {q.x + d, q.y + d, q.z + d};
}

float hash21(V2 p) {
    // p.x feeds the first and third components, following the rule's (p.x, p.y, p.x) swizzle.
    const V3 q = mixedUp({firstStep(p.x, 0.1031f), firstStep(p.y, 0.1031f), firstStep(p.x, 0.1031f)});
    return fract((q.x + q.y) * q.z);
}

V2 hash22(V2 p) {
    // Each component has its own multiplier, so these outputs differ from hash21's for the same p.
    const V3 q = mixedUp({firstStep(p.x, 0.1031f), firstStep(p.y, 0.1030f), firstStep(p.x, 0.0973f)});
    return {fract((q.x + q.y) * q.z), fract((q.x + q.z) * q.y)};
}

// A data column's cell under P at `time`: its rule speed 0.35 (0.5 + hash11(xc)) picture heights a second
// rounded to K whole cells per 4096 s (the departure), the fall reckoned exactly, the cell index modulo K.
struct GlyphCell {
    V2 cell;  // what the cell's hashes see
    V2 lp;    // position inside the cell, y up
};
GlyphCell glyphCell(V2 P, float time) {
    // Cells are 0.012 wide and 0.0156 high in aspect-corrected units, where P.x spans 0..aspect.
    const float cw = 0.012f, ch = cw * 1.3f;
    const float xc = std::floor(P.x / cw);
    // Between 0.175 and 0.525 picture heights a second, since hash11 lies in [0, 1).
    const float speed = 0.35f * (0.5f + hash11(xc));
    // K is the fall over 4096 s in whole cells. hash11(xc) = 0.5 gives speed 0.35, and 0.35 /
    // 0.0156 x 4096 is about 91897. The minimum speed keeps K above 45000, so the modulo below
    // never divides by zero.
    const int64_t K = std::llround(speed / ch * 4096.0f);
    // Computed in double: after 4096 s the column has fallen exactly K cells, so the modulo below
    // yields the same cell index as at time 0.
    const double y = static_cast<double>(P.y / ch) + static_cast<double>(time) * static_cast<double>(K) / 4096.0;
    const double row = std::floor(y);
    // The double modulo keeps the index in 0..K-1 for negative rows too.
    const int64_t cy = (static_cast<int64_t>(row) % K + K) % K;
    // lp.y is the fraction of y above its row, so local y grows upward.
    return {{xc, static_cast<float>(cy)}, {fract(P.x / cw), static_cast<float>(y - row)}};
}

// Models the effect's texture reads. The picture occupies the lower-left of a texture of allocated
// size, and maxU and maxV are the picture's share of it: 100 of 128 texels gives maxU 0.78125.
class Sampler {
public:
    explicit Sampler(const ReferenceInput& in)
        : in_(in),
          width_(in.allocatedWidth ? in.allocatedWidth : in.picture->width),
          height_(in.allocatedHeight ? in.allocatedHeight : in.picture->height),
          maxU_(static_cast<float>(in.picture->width) / static_cast<float>(width_)),
          maxV_(static_cast<float>(in.picture->height) / static_cast<float>(height_)) {}

    float maxU() const { return maxU_; }
    float maxV() const { return maxV_; }

    // srcPM: the texture at the clamped uv point times maxUV, kept between the centres of the picture's
    // edge texels, bilinear between texel centres.
    V4 srcPM(V2 p) const {
        const float s = edgeClamp(clamp01(p.x) * maxU_, maxU_, width_);
        const float t = edgeClamp(clamp01(p.y) * maxV_, maxV_, height_);
        // Texel centres lie at i + 0.5, so subtracting 0.5 makes x0 the left neighbour and fx the
        // right one's weight.
        const float x = s * static_cast<float>(width_) - 0.5f, y = t * static_cast<float>(height_) - 0.5f;
        const float x0 = std::floor(x), y0 = std::floor(y);
        const float fx = x - x0, fy = y - y0;
        const V4 a = texel(static_cast<int>(x0), static_cast<int>(y0));
        const V4 b = texel(static_cast<int>(x0) + 1, static_cast<int>(y0));
        const V4 c = texel(static_cast<int>(x0), static_cast<int>(y0) + 1);
        const V4 d = texel(static_cast<int>(x0) + 1, static_cast<int>(y0) + 1);
        auto lerp2 = [&](float va, float vb, float vc, float vd) { return mix(mix(va, vb, fx), mix(vc, vd, fx), fy); };
        return {lerp2(a.r, b.r, c.r, d.r), lerp2(a.g, b.g, c.g, d.g), lerp2(a.b, b.b, c.b, d.b),
                lerp2(a.a, b.a, c.a, d.a)};
    }

    V3 srcRGB(V2 p) const {
        const V4 q = srcPM(p);
        if (q.a > 1e-4f) return {q.r / q.a, q.g / q.a, q.b / q.a};
        return {0, 0, 0};
    }

private:
    // lo is the first texel's centre, and hi the centre of the last texel the picture covers: (100
    // - 0.5) / 128 in the example above. At hi the right neighbour lies past the picture but gets
    // weight 0. The 1e-3 stops an exact whole size from rounding up a texel, and max keeps hi at
    // or above lo.
    static float edgeClamp(float c, float maxUV, uint32_t size) {
        const float n = static_cast<float>(size);
        const float lo = 0.5f / n;
        const float hi = std::max(lo, (std::ceil(maxUV * n - 1e-3f) - 0.5f) / n);
        return std::min(std::max(c, lo), hi);
    }

    // Coordinates outside the texture clamp to its edge. Texels inside the allocated texture but
    // beyond the picture read the padding colour.
    V4 texel(int x, int y) const {
        x = std::clamp(x, 0, static_cast<int>(width_) - 1);
        y = std::clamp(y, 0, static_cast<int>(height_) - 1);
        const host::Picture& p = *in_.picture;
        const uint8_t* px = (static_cast<uint32_t>(x) < p.width && static_cast<uint32_t>(y) < p.height)
                                ? p.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y))
                                : in_.padding.data();
        return {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, px[3] / 255.0f};
    }

    // Refers to the caller's input, which must outlive the Sampler.
    const ReferenceInput& in_;
    uint32_t width_, height_;
    float maxU_, maxV_;
};

// Scope below 0.5 means the whole frame, mask 1. Otherwise, maskSource rounding to 1 keys on
// straight luma with a 0.08-wide ramp: key 0.12 gives 0 at 0.08 and 1 at 0.16, zeroed where alpha
// is near zero. Any other value uses the sampled alpha.
float maskAt(const Sampler& src, const DadiriSettings& s, V2 p) {
    if (s.scope < 0.5f) return 1.0f;
    if (static_cast<int>(s.maskSource + 0.5f) == 1) {
        const V4 q = src.srcPM(p);
        const V3 c = q.a > 1e-4f ? V3{q.r / q.a, q.g / q.a, q.b / q.a} : V3{0, 0, 0};
        return smoothstep(s.lumaKey - 0.04f, s.lumaKey + 0.04f, luma(c)) * (q.a >= 1e-4f ? 1.0f : 0.0f);
    }
    return src.srcPM(p).a;
}

V4 shade(const Sampler& src, const DadiriSettings& s, V2 uv, float fragY, float aspect, float time) {
    const V2 P{uv.x * aspect, uv.y};
    // Choice uniforms arrive as float and are rounded to the nearest integer.
    const int pal = static_cast<int>(s.palette + 0.5f);
    const float A = s.amount;
    // Eight steps a second at rate 1, so time 2.3 gives step 18. The slice, block, smear and split
    // choices below are keyed by it and hold still between steps.
    const float step = std::floor(time * s.rate * 8.0f);

    // Slices: a share of the bands shifts sideways.
    V2 g = uv;
    // Band count between 18 and 90, redrawn each step.
    const float bands = mix(18.0f, 90.0f, hash11(step * 1.3f));
    const float bi = std::floor(uv.y * bands);
    // A band moves when its hash is below 0.55 A (0.275 at A = 0.5), by up to 0.15 A either way.
    if (hash21({bi, step}) < A * 0.55f) g.x += (hash21({bi, step + 7.0f}) - 0.5f) * 0.3f * A;

    // Blocks of the 14 x 9 grid move.
    const V2 blk{std::floor(uv.x * 14.0f), std::floor(uv.y * 9.0f)};
    // A grid cell moves by up to 0.06 on each axis when its hash is below 0.18 A.
    if (hash21({blk.x + step * 3.1f, blk.y + step * 3.1f}) < A * 0.18f) {
        const V2 h = hash22({blk.x + step, blk.y + step});
        g.x += (h.x - 0.5f) * 0.12f;
        g.y += (h.y - 0.5f) * 0.12f;
    }

    // Pixel-sort smear of rows 1/140 high, re-drawn every second step; it acts on g as already moved.
    const float smearRow = hash21({std::floor(uv.y * 140.0f), std::floor(step * 0.5f)});
    // Chosen rows are those hashing below 0.2 x smear. There g.x snaps to the start of its sixth
    // of the width, plus 8% of its place inside that sixth.
    if (smearRow < s.smear * 0.2f) g.x = std::floor(g.x * 6.0f) / 6.0f + fract(g.x * 6.0f) * 0.08f;

    // Split.
    const float sp = s.split * 0.012f * (0.5f + hash11(step));
    const float mR = maskAt(src, s, {g.x + sp, g.y});
    const float mG = maskAt(src, s, g);
    const float mB = maskAt(src, s, {g.x - sp, g.y});
    const float body = std::max(mG, std::max(mR, mB));

    // Tone.
    float L = luma(src.srcRGB(g));
    // Contrast 1.6 about 0.5, then four tones. Straight luma 0.421 becomes 0.374 and takes the mid
    // role; 0.274 becomes 0.138 and takes the dark role.
    L = clamp01((L - 0.5f) * 1.6f + 0.5f);
    const V3 mid = role(pal, 2), high = role(pal, 4);
    V3 col = L < 0.25f ? role(pal, 1) : L < 0.5f ? mid : L < 0.78f ? role(pal, 3) : high;

    // Fringes, unclamped weights.
    col.x = mix(col.x, mid.x, (mR - mG) * 0.8f);
    col.z = mix(col.z, high.z, (mB - mG) * 0.8f);

    // Scanlines.
    const float scan = 0.85f + 0.15f * (fract(fragY * 0.5f) >= 0.5f ? 1.0f : 0.0f);
    const float k = mix(1.0f, scan, s.scanlines);
    col = {col.x * k, col.y * k, col.z * k};

    // Background.
    const int bgm = static_cast<int>(s.background + 0.5f);
    V4 bg{0, 0, 0, 0};
    if (bgm == 1) {
        const V3 b = role(pal, 0);
        bg = {b.x, b.y, b.z, 1.0f};
    } else if (bgm == 2) {
        const V4 q = src.srcPM(uv);
        bg = {q.r, q.g, q.b, 1.0f};
    }
    // The posterised colour covers only as far as the mask union reaches.
    V4 res = over(outPM(col, body), bg);

    // Data columns.
    if (s.data > 0.0f) {
        const GlyphCell c = glyphCell(P, time);
        // A column's on/off choice changes every fourth step; it is on where its hash is at most
        // 0.35 x data.
        const float colOn = hash21({c.cell.x, std::floor(step * 0.25f)}) <= s.data * 0.35f ? 1.0f : 0.0f;
        const float t4 = std::floor(time * s.rate * 4.0f), t6 = std::floor(time * s.rate * 6.0f);
        // Cells blink 4 times a second and change digit 6 times a second at rate 1. The digit
        // index stays in 0..15, and glyphs appear only where body covers.
        const float lit = hash21({c.cell.x + t4, c.cell.y + t4}) >= 0.25f ? 1.0f : 0.0f;
        const float on = colOn * body * lit;
        const int digit = static_cast<int>(hash21({c.cell.x * 1.7f + t6, c.cell.y * 1.7f + t6}) * 16.0f);
        res = over(outPM(role(pal, 5), glyph(c.lp, digit) * on), res);
    }
    return safePM(res);
}

// Rounds half away from zero, so 0.5 becomes 128.
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.0f)); }

}  // namespace

namespace rule {
// Thin wrappers that expose the internal functions through plain float parameters.
float hash11(float p) { return e2e::hash11(p); }
float hash21(float x, float y) { return e2e::hash21({x, y}); }
void hash22(float x, float y, float* a, float* b) {
    const V2 h = e2e::hash22({x, y});
    *a = h.x;
    *b = h.y;
}
void glyphCell(float px, float py, float time, float cell[2], float lp[2]) {
    const GlyphCell c = e2e::glyphCell({px, py}, time);
    cell[0] = c.cell.x;
    cell[1] = c.cell.y;
    lp[0] = c.lp.x;
    lp[1] = c.lp.y;
}
}  // namespace rule

// The floor-based modulo keeps negative times in range: -1 gives 4095. NaN or infinity fail the
// range check and give 0. A double just under 4096 that rounds to 4096.0f also gives 0.
float hostClockTime(double hostTime) {
    double t = hostTime - 4096.0 * std::floor(hostTime / 4096.0);
    if (!(t >= 0.0 && t < 4096.0)) t = 0.0;
    const float f = static_cast<float>(t);
    return f >= 4096.0f ? 0.0f : f;
}

host::Picture dadiriReference(const ReferenceInput& input, uint32_t width, uint32_t height, float time,
                              const DadiriSettings& settings) {
    // Starts fully transparent, which is also the result for a missing or empty input picture.
    host::Picture out = host::Picture::filled(width, height, 0, 0, 0, 0);
    if (!input.picture || input.picture->width == 0 || input.picture->height == 0) return out;
    const Sampler src(input);
    // The max guards against a zero height.
    const float aspect = static_cast<float>(width) / std::max(static_cast<float>(height), 1.0f);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // i_uv / maxUV at the pixel centre: the quad's texture coordinate, 0..1 over the target.
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            const V2 uv{(fx / static_cast<float>(width) * src.maxU()) / src.maxU(),
                        (fy / static_cast<float>(height) * src.maxV()) / src.maxV()};
            // fy is passed as the fragment y, counting from out's first row, which is the bottom
            // one.
            const V4 c = shade(src, settings, uv, fy, aspect, time);
            uint8_t* px = out.at(x, y);
            px[0] = toByte(c.r);
            px[1] = toByte(c.g);
            px[2] = toByte(c.b);
            px[3] = toByte(c.a);
        }
    }
    return out;
}

}  // namespace e2e
