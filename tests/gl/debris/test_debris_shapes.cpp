// The nine shapes against a small CPU reference of the composite for one piece, written from its steps, in
// two poses: a piece moving, tilted, turned and in the last half of its life behind the body, over a
// transparent effect output; and one flying fast and obliquely at the camera low in the picture, tilted
// to show its back, over an opaque graded effect output (light from the effect around it and from the floor,
// the front layer, a real blur squeeze). Tiles of one colour; a few pixels on and around the piece. A wrong
// factor in the shape, lighting, variety, end of life, depth or layering steps moves the colour or the
// coverage well beyond the tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "kit/FrameBindings.h"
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
const Vec4 kTile = {230.0f / 255.0f, 128.0f / 255.0f, 51.0f / 255.0f, 1.0f};  // as the 8-bit atlas holds it

float fract(float x) { return x - std::floor(x); }
float h21(float x, float y) {
    x = fract(x * 123.34f);
    y = fract(y * 456.21f);
    const float d = x * (x + 45.32f) + y * (y + 45.32f);
    x += d;
    y += d;
    return fract(x * y);
}

using Effect = std::function<Vec4(float, float)>;  // the effect output at a uv point, premultiplied

Vec4 scaled(Vec4 v, float k) {
    for (float& c : v) c *= k;
    return v;
}
Vec4 plus(Vec4 a, const Vec4& b) {
    for (size_t c = 0; c < 4; ++c) a[c] += b[c];
    return a;
}
// Straight colour of a premultiplied one, or `d` where it is nearly transparent.
void unpm(const Vec4& c, const float d[3], float out[3]) {
    for (size_t k = 0; k < 3; ++k) out[k] = c[3] > 0.001f ? c[k] / c[3] : d[k];
}

// Piece kIndex alone, at the pixel (u, v), aspect 1, over the effect output `fx` (linear in uv, so the
// composite's filtered reads of its texture give the same values).
Vec4 modelPixel(const Piece& p, const debris::MaterialPreset& m, const Effect& fx, float u, float v) {
    const float L[3] = {-0.4472f, 0.6202f, 0.6202f};
    const int shape = m.mShape;
    const float persp = 2.0f / std::max(2.0f + p.z(), 0.35f);
    const float cx = 0.5f + (p.x() - 0.5f) * persp, cy = 0.5f + (p.y() - 0.5f) * persp;
    const float vx = p.vx() * persp, vy = p.vy() * persp;
    const float spd = std::hypot(vx, vy);
    const float life = p.life();
    const float sz0 = p.size() * persp;

    // Light the effect throws around the pixel, and the effect on the floor below it.
    const Vec4 envS = plus(plus(fx(u + 0.05f, v), fx(u - 0.05f, v)), plus(fx(u, v + 0.05f), fx(u, v - 0.05f)));
    const float black[3] = {0, 0, 0};
    float env[3];
    unpm(scaled(envS, 0.25f), black, env);
    for (float& c : env) c *= std::min(envS[3] * 0.25f + 0.15f, 1.0f);
    float floorLight[3];
    unpm(fx(u, 0.04f), env, floorLight);
    const float nearFloor = std::exp(-std::max(p.y() - 0.03f, 0.0f) * 10.0f);

    // Contact shadow.
    float shadow = 0.0f;
    const float hgt = p.y() - 0.03f;
    if (hgt < 0.2f && v < 0.08f && life >= 0.001f) {
        const float sx = u - cx, sy = (v - 0.03f) * 5.0f;
        shadow = std::exp(-(sx * sx + sy * sy) / std::max(sz0 * sz0 * 2.0f, 1e-6f)) * std::exp(-std::max(hgt, 0.0f) * 12.0f) * 0.5f;
    }

    const float age = (1.0f - life) * m.mLife, ph = p.s[2][1];
    const float endB = 1.0f - smoothstep(0.0f, 0.5f, life);
    const float grow = 1.0f + m.mExpand * (1.0f - life);
    const float sz = std::max(sz0 * grow * (1.0f + 0.35f * endB), 1e-5f);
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
    bool gone = false;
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
        const float grey[3] = {0.6f, 0.6f, 0.6f};
        float body[3];
        unpm(kTile, grey, body);
        // The written rule gives a straight colour and an alpha ...
        float straight[3];
        for (size_t c = 0; c < 3; ++c)
            straight[c] = body[c] * 1.05f + 0.08f + (env[c] + body[c] * 0.6f + 0.25f - body[c] * 1.05f - 0.08f) * fr + spec;
        const float alpha = 0.85f + 0.15f * fr;
        // ... which the layer takes premultiplied, like every other piece's colour: clamped to 1, times alpha.
        for (size_t c = 0; c < 3; ++c) col[c] = std::min(straight[c], 1.0f) * alpha;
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
        // Flickered out in this 1/15 s slot: nothing of the piece but its contact shadow.
        gone = debris::pieceRandom(kIndex, static_cast<uint32_t>(std::floor(kPtime * 15.0f)),
                                   debris::stream::kFlicker) < 0.18f;
        const float box = std::max(std::fabs(dx / sz), std::fabs(dy / sz));
        m0 = box <= 0.7f ? 1.0f : 0.0f;
        thick = box >= 0.55f ? 0.4f : 0.0f;
    }
    if (emissive < 0.5f && shape != 3) {
        // Key light, light from the effect around the piece and from the floor below it; the side in shade.
        const float nl2 = n[0] * L[0] + n[1] * L[1] + n[2] * L[2];
        const float shine = std::pow(std::max(-L[2] + 2.0f * nl2 * n[2], 0.0f), 40.0f) * 0.8f;
        const float spec = (shape == 1 || shape >= 8) ? shine : 0.0f;
        for (size_t c = 0; c < 3; ++c) {
            const float alb = col[c] / col[3];
            float x = alb * (0.34f + 0.8f * dif) * backside + env[c] * alb * 0.45f +
                      floorLight[c] * 0.25f * nearFloor * alb;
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
    Vec4 layer = {0, 0, 0, 0};
    float glow[3] = {0, 0, 0};
    if (m0 > 0.001f && !gone) {
        if (emissive > 0.0f) {
            for (size_t c = 0; c < 3; ++c) glow[c] = col[c] * m0 * emissive;
            for (size_t c = 0; c < 4; ++c) col[c] *= 1.0f - emissive;
        }
        layer = scaled(col, m0);
    }
    // The piece's layer with its glow over it, in front of the effect output or behind it (under the floor
    // shadow); all premultiplied "over".
    Vec4 withGlow = layer;
    const float ga = std::clamp(std::max({glow[0], glow[1], glow[2]}), 0.0f, 1.0f);
    for (size_t c = 0; c < 3; ++c) withGlow[c] += glow[c] * (1.0f - layer[3]);
    withGlow[3] += ga * (1.0f - layer[3]);
    const bool inFront = p.z() < -0.05f;
    Vec4 behind = inFront ? Vec4{0, 0, 0, 0} : withGlow;
    behind[3] += shadow * (1.0f - behind[3]);
    const Vec4 f = fx(u, v);
    const Vec4 res = plus(f, scaled(behind, 1.0f - f[3]));
    Vec4 o = inFront ? plus(withGlow, scaled(res, 1.0f - withGlow[3])) : res;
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
    std::vector<Vec4> draw(const Piece& piece, const debris::MaterialPreset& m, GLuint effect) {
        std::vector<Piece> pieces(kIndex + 1);
        for (Piece& q : pieces) q.life() = 0.0f;
        pieces[kIndex] = piece;
        testdebris::uploadCurrent(state_, pieces);
        debris::TileInputs t;
        t.lastDt = kLastDt;
        t.ptime = kPtime;
        t.preset = &m;
        debris::CompositeInputs in;
        in.effect = effect;
        in.preset = &m;
        kit::RestoringViewport keep;
        kit::FrameBindings bindings(kit::boundDrawFramebuffer());
        tiles_.run(bindings, testpipe::quad(), state_, t);
        kit::RestoringBothFramebuffers fb(out_.framebuffer());
        glViewport(0, 0, kSize, kSize);
        composite_.draw(bindings, testpipe::quad(), state_, tiles_, in);
        return testpipe::readBack(out_);
    }
    static constexpr int kSize = 200;
    debris::DebrisComposite composite_;
    debris::DebrisTiles tiles_;
    debris::DebrisState state_;
    pipeline::RenderTarget out_;
};

TEST_F(DebrisShapes, EachShapeMatchesTheReferenceOfOnePiece) {
    struct Pose {
        const char* name;
        Effect fx;
        float x, y, z, vx, vy, angle, tilt, life, size;
    };
    const Pose poses[] = {
        // Behind the body, moving, tilted and turned, into the end-of-life blur, over a transparent output.
        {"behind, dying", [](float, float) { return Vec4{0, 0, 0, 0}; }, 0.5f, 0.5f, 0.3f, 0.6f, -0.4f, 0.5f, 0.7f,
         0.4f, 0.08f},
        // At the camera (front layer), low (floor light, contact shadow under the opaque output), showing its
        // back, flying fast and obliquely (blur length about 0.4) over an opaque graded output.
        {"in front, low, fast", [](float u, float v) { return Vec4{0.3f + 0.6f * u, 0.95f - 0.7f * v, 0.9f - 0.5f * u - 0.3f * v, 1.0f}; },
         0.42f, 0.21f, -0.5f, 2.4f, -1.8f, 2.0f, 2.5f, 0.75f, 0.06f},
    };
    struct Case {
        int preset;
        const char* name;
    };
    const Case cases[] = {{0, "chip"},  {1, "polygon"}, {2, "leaf"},  {3, "droplet"}, {5, "puff"},
                          {6, "glint"}, {7, "spark"},   {8, "grain"}, {9, "square"}};
    for (const Pose& pose : poses) {
        SCOPED_TRACE(pose.name);
        // The effect output as a texture; values linear in uv, so filtered reads give them exactly.
        FloatTexture effect(64, 64, testdebris::picture(64, 64, pose.fx), true);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            debris::MaterialPreset m = debris::materialPreset(c.preset);
            Piece p = testdebris::livingPiece(pose.x, pose.y, pose.vx, pose.vy, pose.size, m.mG);
            p.life() = pose.life;
            p.angle() = pose.angle;
            p.tilt() = pose.tilt;
            p.z() = pose.z;
            p.s[2][1] = 13.7f;
            const std::vector<Vec4> got = draw(p, m, effect.id());
            const float persp = 2.0f / (2.0f + pose.z);
            // Round the drawn centre (a leaf flutters sideways).
            const float age = (1.0f - pose.life) * m.mLife;
            const float cx = 0.5f + (pose.x - 0.5f) * persp +
                             m.mFlutA / std::max(m.mFlutW, 0.001f) * std::sin(m.mFlutW * age + p.s[2][1]) * persp;
            const float cy = 0.5f + (pose.y - 0.5f) * persp;
            int shown = 0;
            // Pixels on a cross through the piece and off it (its drawn size is about 0.08 uv).
            for (const float ox : {-0.1f, -0.05f, -0.02f, -0.01f, 0.0f, 0.01f, 0.03f, 0.06f, 0.12f})
                for (const float oy : {-0.04f, -0.01f, 0.0f, 0.02f, 0.05f}) {
                    const int x = static_cast<int>((cx + ox) * kSize), y = static_cast<int>((cy + oy) * kSize);
                    const float u = (static_cast<float>(x) + 0.5f) / kSize, v = (static_cast<float>(y) + 0.5f) / kSize;
                    const Vec4 want = modelPixel(p, m, pose.fx, u, v);
                    const Vec4 g = testpipe::texelAt(got, kSize, x, y);
                    const Vec4 alone = pose.fx(u, v);
                    shown += std::fabs(want[0] - alone[0]) + std::fabs(want[3] - alone[3]) > 0.05f ? 1 : 0;
                    for (size_t k = 0; k < 4; ++k)
                        EXPECT_NEAR(g[k], want[k], 1.0f / 255.0f) << "at " << ox << ", " << oy << " channel " << k;
                }
            EXPECT_GT(shown, 2) << "the samples fall on the piece";
        }
    }
}

}  // namespace
