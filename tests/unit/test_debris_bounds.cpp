// The debris reach and box against what the composite draws, on the CPU (DebrisBounds.h): over sampled
// pieces of every shape and material, with the presets' settings and random ones, fast and tilted, in every
// phase of life, at several render shapes, no point where a piece's coverage passes the composite's 0.001
// cut lies outside its box or beyond its reach, and a piece whose reach says it draws nothing draws nothing.
// The same check run on boxes shrunk by 3 % must find cut points: the sampling is fine enough to know the
// bound, so a bound that is too small fails here however much tighter the boxes get.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "tests/unit/DebrisBounds.h"

namespace {

using debrisbounds::PieceState;
using debrisbounds::ReachInputs;
using debrisbounds::Rows;

constexpr float kDrawn = 0.001f;  // the composite's cut
constexpr int kFine = 150;        // samples per side over the box, widened
constexpr int kCoarse = 48;       // samples per side over a square far larger than anything a piece draws

struct Sample {
    PieceState p;
    ReachInputs in;
};

// Pieces of one material: `randomSettings` also draws the shape's settings (stretch, growth, twinkle, sway,
// grid snap, life) at random.
std::vector<Sample> samplePieces(int preset, bool randomSettings, int count, std::mt19937& rng) {
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    const float aspects[] = {16.0f / 9.0f, 4.0f / 3.0f, 1.0f, 9.0f / 16.0f, 64.0f / 27.0f};
    const float dts[] = {1.0f / 240.0f, 1.0f / 60.0f, 1.0f / 15.0f};
    std::vector<Sample> out;
    for (int n = 0; n < count; ++n) {
        Sample s;
        s.in.m = debris::materialPreset(preset);
        debris::MaterialPreset& m = s.in.m;
        if (randomSettings) {
            m.mStretch = uni(0.0f, 0.5f);
            m.mExpand = uni(0.0f, 3.0f);
            m.mTwinkle = uni(0.0f, 1.0f);
            m.mFlutA = n % 3 == 0 ? uni(0.0f, 0.4f) : 0.0f;
            m.mFlutW = n % 3 == 0 ? uni(0.0f, 8.0f) : 0.0f;
            m.mQuant = n % 7 == 0 ? 1.0f : 0.0f;
            m.mLife = uni(0.5f, 3.0f);
        }
        s.in.piece = n % 96;
        s.in.aspect = aspects[n % 5];
        s.in.lastDt = dts[(n / 5) % 3];
        s.in.ptime = uni(0.0f, 4096.0f);
        PieceState& p = s.p;
        // Speeds up to 20 uv/s, a share of them still.
        const float speed = n % 11 == 0 ? 0.0f : n % 4 == 0 ? uni(5.0f, 20.0f) : uni(0.0f, 3.0f);
        const float dir = uni(-3.1416f, 3.1416f);
        p.s[0] = {uni(0.1f, 0.9f), uni(0.02f, 0.9f), speed * std::cos(dir), speed * std::sin(dir)};
        // Every phase of life: young, middle, the end-of-life swell, nearly gone.
        const int phase = n % 4;
        const float life = phase == 0 ? uni(0.7f, 1.0f) : phase == 1 ? uni(0.3f, 0.7f) : phase == 2 ? uni(0.0f, 0.3f)
                                                                                                    : uni(0.0f, 0.005f);
        p.s[1] = {life, m.mG, uni(-6.3f, 6.3f), 0.0f};
        const float size = n % 9 == 0 ? uni(0.05f, 0.2f) : uni(m.mSizeMin * 0.5f, m.mSizeMax * 2.0f);
        p.s[2] = {size, uni(0.0f, 97.0f), 0.0f, 1.0f};
        // Tilts round edge-on are the thin cases.
        const float tilt = n % 3 == 0 ? 1.5708f + uni(-0.05f, 0.05f) : uni(-6.3f, 6.3f);
        p.s[3] = {n % 5 == 0 ? uni(-1.2f, -0.05f) : uni(-0.3f, 3.0f), 0.0f, tilt, 0.0f};
        out.push_back(s);
    }
    return out;
}

struct Outcome {
    int drawing = 0;        // pieces with a point above the cut
    int outsideBox = 0;     // pieces with a point above the cut outside their box
    int beyondReach = 0;    // ... beyond their reach
    int drawnUnlisted = 0;  // pieces said to draw nothing that draw
    int shadows = 0;        // pieces casting a contact shadow
    int shadowCut = 0;      // ... whose shadow passes its cut beyond its reach (across x, or r / 5 off the floor line)
    std::vector<double> looseness;  // box area over the area above the cut
    double worstLooseness = 0.0;
};

// Samples one piece's coverage on a fine grid over its box (widened by a quarter each way) and a coarse one
// round its projected centre, with the box shrunk about its middle to `shrink` of its size.
void checkPiece(const Sample& s, float shrink, Outcome& o) {
    const Rows rows = debrisbounds::reachRows(s.p, s.in);
    // The contact shadow, exp(-(dx^2 + (5 (y - 0.03))^2) / spread) x strength, drawn in the bottom band only:
    // at most 0.0005 beyond its reach r across x and r / 5 from the floor line (the tile lists end there).
    if (rows.r[0][3] >= 0.0f) {
        ++o.shadows;
        const float r = rows.r[0][3] * shrink;
        auto shade = [&](float dx, float dy) {
            return std::exp(-(dx * dx + 25.0f * dy * dy) / rows.r[6][0]) * rows.r[6][1];
        };
        o.shadowCut += shade(r, 0.0f) > 0.0005f || shade(0.0f, 0.2f * r) > 0.0005f ? 1 : 0;
    }
    const int shape = s.in.m.mShape;
    const float cx = rows.r[0][0], cy = rows.r[0][1], reach = rows.r[0][2];
    float box[4] = {rows.r[8][0], rows.r[8][1], rows.r[8][2], rows.r[8][3]};
    const float mx = 0.5f * (box[0] + box[2]), my = 0.5f * (box[1] + box[3]);
    const float hx = 0.5f * (box[2] - box[0]), hy = 0.5f * (box[3] - box[1]);
    const float shrunk[4] = {mx - hx * shrink, my - hy * shrink, mx + hx * shrink, my + hy * shrink};
    bool drawn = false, outside = false, beyond = false;
    int fineDrawn = 0;
    auto visit = [&](float x, float y) {
        if (!(debrisbounds::coverage(rows, shape, x, y) > kDrawn)) return false;
        drawn = true;
        if (x < shrunk[0] || x > shrunk[2] || y < shrunk[1] || y > shrunk[3]) outside = true;
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > reach * reach) beyond = true;
        return true;
    };
    // Far round the centre: the largest piece, grown, swollen, stretched and blurred, stays well inside.
    const float sz = rows.r[3][2], blur = rows.r[3][3];
    const float stretch = shape == 3 || shape == 6 ? 2.0f * rows.r[7][0] : 0.0f;
    const float far = sz * (4.0f + 3.0f * blur + stretch) + std::hypot(rows.r[3][0] - cx, rows.r[3][1] - cy);
    // The fine grid over the box, or for a piece said to draw nothing over where it would.
    const float fx = reach >= 0.0f ? mx : rows.r[3][0], fy = reach >= 0.0f ? my : rows.r[3][1];
    const float fw = reach >= 0.0f ? hx * 1.25f : 0.5f * far, fh = reach >= 0.0f ? hy * 1.25f : 0.5f * far;
    for (int j = 0; j < kFine; ++j)
        for (int i = 0; i < kFine; ++i)
            fineDrawn += visit(fx + fw * (2.0f * (i + 0.5f) / kFine - 1.0f), fy + fh * (2.0f * (j + 0.5f) / kFine - 1.0f))
                             ? 1
                             : 0;
    for (int j = 0; j < kCoarse; ++j)
        for (int i = 0; i < kCoarse; ++i)
            visit(cx + far * (2.0f * (i + 0.5f) / kCoarse - 1.0f), cy + far * (2.0f * (j + 0.5f) / kCoarse - 1.0f));
    if (!drawn) return;
    ++o.drawing;
    if (reach < 0.0f) {
        ++o.drawnUnlisted;
        return;
    }
    o.outsideBox += outside ? 1 : 0;
    o.beyondReach += beyond ? 1 : 0;
    if (fineDrawn > 0) {
        const double loose = static_cast<double>(kFine) * kFine / (1.5625 * fineDrawn);
        o.looseness.push_back(loose);
        o.worstLooseness = std::max(o.worstLooseness, loose);
    }
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Per material, 240 pieces with its own settings and 240 with random ones.
Outcome runMaterial(int preset, float shrink) {
    std::mt19937 rng(1000u + static_cast<unsigned>(preset));
    Outcome o;
    for (const bool randomSettings : {false, true})
        for (const Sample& s : samplePieces(preset, randomSettings, 240, rng)) checkPiece(s, shrink, o);
    return o;
}

TEST(DebrisBounds, NothingDrawsOutsideItsBoxOrBeyondItsReach) {
    for (int preset = 0; preset < debris::kPresetCount; ++preset) {
        const Outcome o = runMaterial(preset, 1.0f);
        EXPECT_GT(o.drawing, 100) << "preset " << preset << ": the pieces draw";
        EXPECT_EQ(o.outsideBox, 0) << "preset " << preset;
        EXPECT_EQ(o.beyondReach, 0) << "preset " << preset;
        EXPECT_EQ(o.drawnUnlisted, 0) << "preset " << preset << ": a piece said to draw nothing draws";
        EXPECT_GT(o.shadows, 10) << "preset " << preset;
        EXPECT_EQ(o.shadowCut, 0) << "preset " << preset << ": a contact shadow beyond its reach";
        std::printf("preset %d (shape %d): %d drawing, box area over drawn area median %.2f, worst %.2f\n", preset,
                    debris::materialPreset(preset).mShape, o.drawing, median(o.looseness), o.worstLooseness);
    }
}

// The check knows the bound: boxes (and shadow reaches) 3 % too small leave drawn points outside them, for
// every material.
TEST(DebrisBounds, BoxesThreePercentTooSmallAreCaught) {
    for (int preset = 0; preset < debris::kPresetCount; ++preset) {
        const Outcome o = runMaterial(preset, 0.97f);
        EXPECT_GT(o.outsideBox, 0) << "preset " << preset << ": no piece reaches the last 3 % of its box";
        EXPECT_GT(o.shadowCut, 0) << "preset " << preset << ": no contact shadow reaches the last 3 % of its reach";
        std::printf("preset %d: boxes at 0.97 cut %d of %d drawing pieces\n", preset, o.outsideBox, o.drawing);
    }
}

}  // namespace
