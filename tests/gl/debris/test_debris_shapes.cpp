// The nine shapes against a small CPU reference of the composite for one piece: a piece that is moving,
// tilted, turned and in the last half of its life, over a transparent effect output with one-colour tiles,
// sampled at a few pixels on and around it. A wrong factor in the shape, lighting, variety, end of life or
// depth steps moves the colour or the coverage well beyond the tolerance.
#include <gtest/gtest.h>

#include <cmath>

#include "kit/Scoped.h"
#include "tests/gl/DebrisSupport.h"

namespace {

using testdebris::Piece;
using testdebris::smoothstep;
using testgl::FloatTexture;
using testgl::Vec4;

constexpr float kLastDt = 1.0f / 60.0f;
constexpr float kPtime = 1.3f;
constexpr int kIndex = 5;  // the piece's index (tile and hashes)
const Vec4 kTile = {0.9f, 0.5f, 0.2f, 1.0f};

float fract(float x) { return x - std::floor(x); }
float h21(float x, float y) {
    x = fract(x * 123.34f);
    y = fract(y * 456.21f);
    const float d = x * (x + 45.32f) + y * (y + 45.32f);
    x += d;
    y += d;
    return fract(x * y);
}

// Piece kIndex alone, at the pixel (u, v), aspect 1; the effect output is transparent, so only the piece's
// layer and glow show. Written from the composite's steps.
Vec4 modelPixel(const Piece& p, const debris::MaterialPreset& m, float u, float v) {
    const float L[3] = {-0.4472f, 0.6202f, 0.6202f};
    const int shape = m.mShape;
    const float persp = 2.0f / std::max(2.0f + p.z(), 0.35f);
    const float cx = 0.5f + (p.x() - 0.5f) * persp, cy = 0.5f + (p.y() - 0.5f) * persp;
    const float vx = p.vx() * persp, vy = p.vy() * persp;
    const float spd = std::hypot(vx, vy);
    const float life = p.life();
    const float age = (1.0f - life) * m.mLife, ph = p.s[2][1];
    const float endB = 1.0f - smoothstep(0.0f, 0.5f, life);
    const float grow = 1.0f + m.mExpand * (1.0f - life);
    const float sz = std::max(p.size() * persp * grow * (1.0f + 0.35f * endB), 1e-5f);
    float dx = u - cx - m.mFlutA / std::max(m.mFlutW, 0.001f) * std::sin(m.mFlutW * age + ph) * persp;
    float dy = v - cy;
    const float blurLen = spd * kLastDt * 0.5f / std::max(sz, 0.0001f);
    if (spd > 0.0001f && shape != 3 && shape != 6) {
        const float ex = vx / spd, ey = vy / spd, along = (dx * ex + dy * ey) * (1.0f - 1.0f / (1.0f + blurLen));
        dx -= ex * along;
        dy -= ey * along;
    }
    if (m.mQuant > 0.5f) {
        const float q = std::max(sz, 0.004f);
        dx = u - (std::floor(cx / q) + 0.5f) * q;
        dy = v - (std::floor(cy / q) + 0.5f) * q;
    }
    const float a = p.angle() + (m.mFlutW > 0.0f ? 0.7f * std::sin(m.mFlutW * age + ph * 1.3f) : 0.0f);
    const float tilt = p.tilt() + (m.mFlutW > 0.0f ? 0.9f * std::sin(m.mFlutW * 0.7f * age + ph) : 0.0f);
    const float ct = std::cos(tilt), fore = std::max(std::fabs(ct), shape == 2 ? 0.38f : 0.2f);
    const float ca = std::cos(a), sa = std::sin(a);
    const float lx = (ca * dx + sa * dy) / sz, ly = (-sa * dx + ca * dy) / sz;
    const float lfx = lx / fore, lfy = ly;
    float n[3] = {ca * std::sin(tilt), sa * std::sin(tilt), ct};
    const float nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (float& c : n) c /= nl;
    float dif = std::fabs(n[0] * L[0] + n[1] * L[1] + n[2] * L[2]);
    float backside = ct < 0.0f ? 0.62f : 1.0f;
    float m0 = 0.0f, emissive = 0.0f, thick = 0.0f;
    Vec4 col = kTile;  // mapped and centre colour alike: one-colour tiles
    const float r = std::hypot(lx, ly), rf = std::hypot(lfx, lfy);
    const float satan = std::fabs(lfx) + std::fabs(lfy) < 1e-20f ? 0.0f : std::atan2(lfy, lfx);
    if (shape == 0) {
        const float rr = 0.72f + 0.14f * std::sin(3.0f * satan + ph) + 0.08f * std::sin(5.0f * satan + 1.7f * ph);
        m0 = 1.0f - smoothstep(rr - 0.06f, rr, rf);
        thick = smoothstep(rr - 0.12f - (1.0f - fore) * 0.25f, rr - 0.04f, rf) * 0.35f;
    } else if (shape == 1) {
        const float nn = 3.0f + std::floor(fract(ph * 0.37f) * 3.0f);
        const float th = satan + ph, w = 6.28318f / nn;
        const float rp = std::cos(3.14159f / nn) / std::cos(th - w * std::floor(th / w) - 3.14159f / nn);
        m0 = 1.0f - smoothstep(0.82f * rp - 0.03f, 0.82f * rp, rf);
        thick = smoothstep(0.82f * rp - 0.1f - (1.0f - fore) * 0.35f, 0.82f * rp - 0.02f, rf);
        for (size_t c = 0; c < 3; ++c) col[c] += 0.3f * thick * col[3];
    } else if (shape == 2) {
        const float w = 0.42f * std::pow(std::max(1.0f - lfy * lfy, 0.0f), 0.7f);
        m0 = (1.0f - smoothstep(w - 0.05f, w, std::fabs(lfx))) * (std::fabs(lfy) <= 1.0f ? 1.0f : 0.0f);
        thick = smoothstep(w - 0.1f, w - 0.02f, std::fabs(lfx)) * 0.25f;
        const float shade = 0.85f + 0.3f * smoothstep(-0.4f, 0.4f, lfx), rib = std::exp(-lfx * lfx * 90.0f);
        const float add[3] = {0.12f, 0.14f, 0.05f};
        for (size_t c = 0; c < 3; ++c) col[c] = col[c] * shade + add[c] * rib * col[3];
    } else if (shape == 3) {
        const float ex = spd > 0.0001f ? vx / spd : 0.0f, ey = spd > 0.0001f ? vy / spd : -1.0f;
        float qx = (dx * ex + dy * ey) / sz;
        const float qy = (ex * dy - ey * dx) / sz;
        qx /= 1.0f + m.mStretch * spd * 8.0f + blurLen;
        m0 = 1.0f - smoothstep(0.85f, 1.0f, std::hypot(qx, qy));
        const float nd[3] = {qx * 0.9f, qy * 0.9f, std::sqrt(std::max(1.0f - (qx * qx + qy * qy) * 0.81f, 0.0f))};
        const float fr = std::pow(1.0f - nd[2], 3.0f);
        const float ndl = nd[0] * L[0] + nd[1] * L[1] + nd[2] * L[2];
        const float spec = std::pow(std::max(-L[2] + 2.0f * ndl * nd[2], 0.0f), 50.0f) * 1.6f;
        const float alpha = 0.85f + 0.15f * fr;
        for (size_t c = 0; c < 3; ++c) {
            const float body = kTile[c] / kTile[3];
            col[c] = std::min(body * 1.05f + 0.08f + (body * 0.6f + 0.25f - body * 1.05f - 0.08f) * fr + spec, 1.0f) *
                     alpha;
        }
        col[3] = alpha;
        for (size_t c = 0; c < 3; ++c) n[c] = nd[c];
        dif = 1.0f;
        backside = 1.0f;
    } else if (shape == 4) {
        const float rot = age * (0.6f + 0.4f * fract(ph));
        const float o1x = std::cos(ph + rot) * 0.45f, o1y = std::sin(ph + rot) * 0.45f;
        const float o2x = std::cos(1.7f * ph - rot) * 0.4f, o2y = std::sin(1.7f * ph - rot) * 0.4f;
        m0 = (std::exp(-2.2f * r * r) + 0.7f * std::exp(-3.0f * ((lx - o1x) * (lx - o1x) + (ly - o1y) * (ly - o1y))) +
              0.6f * std::exp(-3.5f * ((lx - o2x) * (lx - o2x) + (ly - o2y) * (ly - o2y)))) *
             0.32f;
        col[3] = 1.0f;
        emissive = m.mAdditive;
    } else if (shape == 5) {
        const float tw = 0.55f + 0.45f * std::sin(kPtime * (14.0f + 10.0f * fract(ph)) + 5.0f * ph);
        m0 = (std::exp(-14.0f * r * r) + (std::exp(-22.0f * std::fabs(lx)) * std::exp(-1.5f * ly * ly) +
                                          std::exp(-22.0f * std::fabs(ly)) * std::exp(-1.5f * lx * lx)) *
                                             0.5f) *
             (1.0f + (tw - 1.0f) * m.mTwinkle);
        for (size_t c = 0; c < 3; ++c) col[c] = (kTile[c] + (1.0f - kTile[c]) * 0.35f) * 1.6f;
        col[3] = 1.0f;
        emissive = 1.0f;
    } else if (shape == 6) {
        const float ex = spd > 0.0001f ? vx / spd : 0.0f, ey = spd > 0.0001f ? vy / spd : 1.0f;
        const float qx = (dx * ex + dy * ey) / sz, qy = (ex * dy - ey * dx) / sz;
        const float len = 1.0f + m.mStretch * spd * 14.0f + blurLen;
        const float along = std::clamp(qx / len, -1.0f, 0.3f);
        m0 = std::exp(-6.0f * qy * qy) * smoothstep(-1.0f, -0.2f, along) * (1.0f - smoothstep(0.0f, 0.3f, qx / len)) *
             (1.0f + (0.7f + 0.3f * std::sin(kPtime * 30.0f + 7.0f * ph) - 1.0f) * m.mTwinkle);
        const float cool = smoothstep(0.0f, 1.0f, age / std::max(m.mLife, 0.001f));
        const float hot[3] = {1.0f, 0.95f, 0.8f}, red[3] = {1.0f, 0.35f, 0.08f};
        for (size_t c = 0; c < 3; ++c) {
            const float base = (kTile[c] + (hot[c] - kTile[c]) * 0.4f) * 1.8f;
            col[c] = base + (red[c] - base) * cool * 0.6f;
        }
        col[3] = 1.0f;
        emissive = 1.0f;
    } else if (shape == 7) {
        m0 = 1.0f - smoothstep(0.7f, 1.0f, r);
        for (size_t c = 0; c < 3; ++c) col[c] = kTile[c] * (0.8f + 0.4f * h21(static_cast<float>(kIndex), 3.0f));
        col[3] = 1.0f;
    } else {
        if (debris::pieceRandom(kIndex, static_cast<uint32_t>(std::floor(kPtime * 15.0f)), debris::stream::kFlicker) <
            0.18f)
            return {0, 0, 0, 0};
        const float box = std::max(std::fabs(dx / sz), std::fabs(dy / sz));
        m0 = box <= 0.7f ? 1.0f : 0.0f;
        thick = box >= 0.55f ? 0.4f : 0.0f;
    }
    if (emissive < 0.5f && shape != 3) {
        // No light from a transparent effect output: only the key light.
        const float nl2 = n[0] * L[0] + n[1] * L[1] + n[2] * L[2];
        const float shine = std::pow(std::max(-L[2] + 2.0f * nl2 * n[2], 0.0f), 40.0f) * 0.8f;
        const float spec = (shape == 1 || shape >= 8) ? shine : 0.0f;
        for (size_t c = 0; c < 3; ++c) {
            float x = col[c] / col[3] * (0.34f + 0.8f * dif) * backside;
            x = x + (x * 0.55f - x) * thick + spec;
            col[c] = std::min(x, 1.0f) * col[3];
        }
    }
    for (size_t c = 0; c < 3; ++c) col[c] *= 0.72f + 0.56f * fract(ph * 3.17f);
    if (shape == 4) m0 /= grow * grow;
    if (shape == 5) m0 += 0.18f / (1.0f + r * r * 10.0f);
    const float blob = std::exp(-rf * rf * 1.6f) * 0.85f;
    m0 = (m0 + (std::min(m0, blob) + blob * 0.35f - m0) * endB) * (1.0f - 0.85f * endB);
    m0 *= 1.0f - std::clamp(std::fabs(p.z()) * 0.35f, 0.0f, 0.6f) * 0.35f;
    if (p.z() > 0.0f)
        for (size_t c = 0; c < 3; ++c) col[c] *= 1.0f - std::clamp(p.z() * 0.18f, 0.0f, 0.45f);
    m0 *= smoothstep(0.0f, 0.3f, life) / (1.0f + blurLen * 0.3f);
    if (m0 <= 0.001f) return {0, 0, 0, 0};
    float glow[3] = {0, 0, 0};
    if (emissive > 0.0f) {
        for (size_t c = 0; c < 3; ++c) glow[c] = col[c] * m0 * emissive;
        for (size_t c = 0; c < 4; ++c) col[c] *= 1.0f - emissive;
    }
    Vec4 o;
    for (size_t c = 0; c < 4; ++c) o[c] = col[c] * m0;
    const float ga = std::clamp(std::max({glow[0], glow[1], glow[2]}), 0.0f, 1.0f);
    for (size_t c = 0; c < 3; ++c) o[c] += glow[c] * (1.0f - o[3]);
    o[3] += ga * (1.0f - o[3]);
    o[3] = std::clamp(o[3], 0.0f, 1.0f);
    for (size_t c = 0; c < 3; ++c) o[c] = std::clamp(o[c], 0.0f, o[3]);
    return o;
}

class DebrisShapes : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PIPELINE_GL();
        ASSERT_TRUE(composite_.compile());
        ASSERT_TRUE(tiles_.compile());
        ASSERT_TRUE(state_.create());
        ASSERT_TRUE(tiles_.ensure(kSize, kSize));
        ASSERT_TRUE(out_.create(kSize, kSize, GL_RGBA32F));
        testdebris::uploadPicture(state_.currentAtlas().texture(), debris::kAtlasWidth, debris::kAtlasHeight,
                                  [](float, float) { return kTile; });
    }
    void TearDown() override {
        composite_.release();
        tiles_.releasePrograms();
        tiles_.releaseTargets();
        state_.release();
        out_.release();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    std::vector<Vec4> draw(const Piece& piece, const debris::MaterialPreset& m) {
        std::vector<Piece> pieces(kIndex + 1);
        for (Piece& q : pieces) q.life() = 0.0f;
        pieces[kIndex] = piece;
        testdebris::uploadCurrent(state_, pieces);
        FloatTexture clear(1, 1, {{0, 0, 0, 0}});
        debris::TileInputs t;
        t.lastDt = kLastDt;
        t.ptime = kPtime;
        t.preset = &m;
        debris::CompositeInputs in;
        in.effect = clear.id();
        in.preset = &m;
        kit::ScopedViewport keep;
        tiles_.run(testpipe::quad(), state_, t);
        kit::ScopedFramebuffer fb(out_.framebuffer());
        glViewport(0, 0, kSize, kSize);
        composite_.draw(testpipe::quad(), state_, tiles_, in);
        return testpipe::readBack(out_);
    }
    static constexpr int kSize = 200;
    debris::DebrisComposite composite_;
    debris::DebrisTiles tiles_;
    debris::DebrisState state_;
    pipeline::RenderTarget out_;
};

TEST_F(DebrisShapes, EachShapeMatchesTheReferenceOfOnePiece) {
    struct Case {
        int preset;
        const char* name;
    };
    const Case cases[] = {{0, "chip"},  {1, "polygon"}, {2, "leaf"},  {3, "droplet"}, {5, "puff"},
                          {6, "glint"}, {7, "spark"},   {8, "grain"}, {9, "square"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        debris::MaterialPreset m = debris::materialPreset(c.preset);
        Piece p = testdebris::livingPiece(0.5f, 0.5f, 0.6f, -0.4f, 0.08f, m.mG);
        p.life() = 0.4f;  // into the end-of-life blur
        p.angle() = 0.5f;
        p.tilt() = 0.7f;
        p.z() = 0.3f;
        p.s[2][1] = 13.7f;
        const std::vector<Vec4> got = draw(p, m);
        int shown = 0;
        // Pixels on a cross through the piece and off it, in units of its drawn size (about 0.08 uv).
        for (const float ox : {-0.1f, -0.05f, -0.02f, -0.01f, 0.0f, 0.01f, 0.03f, 0.06f, 0.12f})
            for (const float oy : {-0.04f, -0.01f, 0.0f, 0.02f, 0.05f}) {
                const int x = static_cast<int>((0.5f + ox) * kSize), y = static_cast<int>((0.5f + oy) * kSize);
                const float u = (static_cast<float>(x) + 0.5f) / kSize, v = (static_cast<float>(y) + 0.5f) / kSize;
                const Vec4 want = modelPixel(p, m, u, v);
                const Vec4 g = testpipe::texelAt(got, kSize, x, y);
                shown += want[3] > 0.05f ? 1 : 0;
                for (size_t k = 0; k < 4; ++k)
                    EXPECT_NEAR(g[k], want[k], 0.01f) << "at " << ox << ", " << oy << " channel " << k;
            }
        EXPECT_GT(shown, 2) << "the samples fall on the piece";
    }
}

}  // namespace
