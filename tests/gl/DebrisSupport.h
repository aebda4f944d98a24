// Helpers for the debris GL tests: pieces as the four state texels, uploads into the state textures and
// the effect target, and a CPU model of the simulation written from its rules: one step of a living piece
// (drag and gravity solved exactly, turbulence, body, floor, walls, depth, rotation, ageing, bounds) and the
// birth of a dead one on a moving body whose first candidate passes.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "pipeline/debris/Debris.h"
#include "pipeline/debris/DebrisHash.h"
#include "tests/gl/PipelineSupport.h"

namespace testdebris {

using testgl::Vec4;

// One piece: S0 position, velocity; S1 life, gravity, angle, spin; S2 size, seed, spawned, life scale;
// S3 depth, depth velocity, tilt, tilt speed.
struct Piece {
    Vec4 s[4] = {};
    bool operator==(const Piece& o) const { return s[0] == o.s[0] && s[1] == o.s[1] && s[2] == o.s[2] && s[3] == o.s[3]; }
    float& x() { return s[0][0]; }
    float x() const { return s[0][0]; }
    float& y() { return s[0][1]; }
    float y() const { return s[0][1]; }
    float& vx() { return s[0][2]; }
    float vx() const { return s[0][2]; }
    float& vy() { return s[0][3]; }
    float vy() const { return s[0][3]; }
    float& life() { return s[1][0]; }
    float life() const { return s[1][0]; }
    float& gravity() { return s[1][1]; }
    float gravity() const { return s[1][1]; }
    float& angle() { return s[1][2]; }
    float angle() const { return s[1][2]; }
    float& spin() { return s[1][3]; }
    float spin() const { return s[1][3]; }
    float& size() { return s[2][0]; }
    float size() const { return s[2][0]; }
    float& lifeScale() { return s[2][3]; }
    float lifeScale() const { return s[2][3]; }
    float& z() { return s[3][0]; }
    float z() const { return s[3][0]; }
    float& zVel() { return s[3][1]; }
    float zVel() const { return s[3][1]; }
    float& tilt() { return s[3][2]; }
    float tilt() const { return s[3][2]; }
    float& tiltSpeed() { return s[3][3]; }
    float tiltSpeed() const { return s[3][3]; }
};

inline Piece livingPiece(float x, float y, float vx, float vy, float size, float gravity) {
    Piece p;
    p.s[0] = {x, y, vx, vy};
    p.s[1] = {1.0f, gravity, 0.0f, 0.0f};
    p.s[2] = {size, 10.0f, 0.0f, 1.0f};
    return p;
}

// Writes 96 pieces (missing ones dead) into the four textures of a set.
inline void uploadPieces(const pipeline::RenderTarget* targets[4], const std::vector<Piece>& pieces) {
    for (int k = 0; k < 4; ++k) {
        std::vector<Vec4> row(debris::kPieces, Vec4{0, 0, 0, 0});
        for (size_t i = 0; i < pieces.size() && i < row.size(); ++i) row[i] = pieces[i].s[k];
        glBindTexture(GL_TEXTURE_2D, targets[k]->texture());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, debris::kPieces, 1, GL_RGBA, GL_FLOAT, row.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
}

inline void uploadCurrent(const debris::DebrisState& state, const std::vector<Piece>& pieces) {
    const pipeline::RenderTarget* t[4] = {&state.current(0), &state.current(1), &state.current(2), &state.current(3)};
    uploadPieces(t, pieces);
}

inline std::vector<Piece> readCurrent(const debris::DebrisState& state) {
    std::vector<Piece> pieces(debris::kPieces);
    for (int k = 0; k < 4; ++k) {
        const std::vector<Vec4> row = testpipe::readBack(state.current(k));
        for (int i = 0; i < debris::kPieces; ++i) pieces[static_cast<size_t>(i)].s[k] = row[static_cast<size_t>(i)];
    }
    return pieces;
}

// Fills a texture (any format) with w x h texels from a function of the texel centre in uv.
inline void uploadPicture(GLuint texture, int w, int h, const std::function<Vec4(float, float)>& at) {
    std::vector<Vec4> px;
    px.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.push_back(at((static_cast<float>(x) + 0.5f) / static_cast<float>(w),
                            (static_cast<float>(y) + 0.5f) / static_cast<float>(h)));
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_FLOAT, px.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

inline std::vector<Vec4> picture(int w, int h, const std::function<Vec4(float, float)>& at) {
    std::vector<Vec4> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px.push_back(at((static_cast<float>(x) + 0.5f) / static_cast<float>(w),
                            (static_cast<float>(y) + 0.5f) / static_cast<float>(h)));
    return px;
}

// What the CPU model reads from the fields at a uv point.
struct Fields {
    std::function<Vec4(float, float)> mask = [](float, float) { return Vec4{0, 0, 0, 0}; };  // r, g, b
    float bodyVx = 0.0f, bodyVy = 0.0f;  // physics field rg, uniform (uv/s before the 1.6)
};

struct ModelParams {
    float dt = 1.0f / 60.0f;
    float aspect = 1.0f;
    float collide = 1.0f;  // Collide
    float ground = 1.0f;   // Ground
    float amount = 0.0f;   // Debris
    uint32_t frame = 0;    // debris frame counter of the step
    int piece = 0;         // index of the piece stepped
    debris::MaterialPreset m{};
};

inline float smoothstep(float a, float b, float x) {
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// One step of a living piece (life > 0); `turbulence` false leaves the random push out.
inline Piece modelStep(Piece p, const ModelParams& mp, const Fields& fields, bool turbulence = true) {
    const debris::MaterialPreset& m = mp.m;
    const float dt = mp.dt, asp = mp.aspect;
    const float mCollide = m.mCollide * mp.collide;
    const float L = p.lifeScale() > 0.1f ? p.lifeScale() : 1.0f;

    const float sizeMid = 0.5f * (m.mSizeMin + m.mSizeMax);
    const float tau = m.mTau * std::clamp(p.size() / std::max(sizeMid, 0.0001f), 0.35f, 2.8f);
    const float k = std::exp(-dt / tau);
    const float gvy = -p.gravity() * tau;
    const float ox = p.vx(), oy = p.vy();
    p.vx() = ox * k;
    p.vy() = gvy + (oy - gvy) * k;
    if (turbulence) {
        const float push = m.mTurb * std::sqrt(dt) * 4.0f;
        p.vx() += (debris::pieceRandom(mp.piece, mp.frame, debris::stream::kTurb) - 0.5f) * push / asp;
        p.vy() += (debris::pieceRandom(mp.piece, mp.frame, debris::stream::kTurb + 1) - 0.5f) * push;
    }
    p.x() += ox * tau * (1.0f - k);
    p.y() += gvy * dt + (oy - gvy) * tau * (1.0f - k);
    const float age = (1.0f - p.life()) * m.mLife;

    if (mCollide > 0.0f && age > 0.08f && std::fabs(p.z()) < 0.28f) {
        const Vec4 fc = fields.mask(p.x(), p.y());
        if (fc[0] > 0.5f) {
            const float e = 0.004f;
            const float gx = fields.mask(p.x() + e, p.y())[2] - fields.mask(p.x() - e, p.y())[2];
            const float gy = fields.mask(p.x(), p.y() + e)[2] - fields.mask(p.x(), p.y() - e)[2];
            const float px = gx / asp, py = gy;
            const float len = std::hypot(px, py);
            const float nx = len > 1e-6f ? -px / len : 0.0f, ny = len > 1e-6f ? -py / len : 0.0f;
            float vpx = p.vx() * asp, vpy = p.vy();
            const float bpx = fields.bodyVx * 1.6f * asp, bpy = fields.bodyVy * 1.6f;
            float vrx = vpx - bpx, vry = vpy - bpy;
            const float vn = vrx * nx + vry * ny;
            if (vn < 0.0f) {
                const float vtx = vrx - vn * nx, vty = vry - vn * ny;
                const float r = m.mRest * mCollide, fr = m.mFric * mCollide;
                vrx = -r * vn * nx + vtx * (1.0f - fr);
                vry = -r * vn * ny + vty * (1.0f - fr);
                p.spin() += (vtx * ny - vty * nx) * 40.0f * fr;
                p.tiltSpeed() += std::fabs(vn) * 6.0f * fr;
                vpx = bpx + vrx;
                vpy = bpy + vry;
                p.vx() = vpx / asp;
                p.vy() = vpy;
            }
            const float pen = std::max((fc[1] - 0.5f) * 0.03f, 0.0f) + 0.004f;
            p.x() += nx / asp * pen * mCollide;
            p.y() += ny * pen * mCollide;
        }
    }
    if (mp.ground > 0.5f && mCollide > 0.0f && p.gravity() > 0.05f) {
        const float fy = 0.03f + p.size() * 0.5f;
        if (p.y() < fy) {
            p.y() = fy;
            if (p.vy() < 0.0f) {
                p.vy() = -p.vy() * m.mRest;
                if (p.vy() < 0.06f) p.vy() = 0.0f;
                p.vx() *= 1.0f - m.mFric * 0.7f;
                p.spin() *= 0.4f;
                p.tiltSpeed() *= 0.3f;
            }
            p.vx() *= std::exp(-dt * 6.0f * m.mFric);
            const float flat = std::floor(p.tilt() / 3.14159f + 0.5f) * 3.14159f;
            p.tilt() += (flat - p.tilt()) * 0.25f;
        }
    }
    if (mCollide > 0.0f) {
        if (p.x() < 0.0f && p.vx() < 0.0f) {
            p.x() = 0.0f;
            p.vx() = -p.vx() * m.mRest;
        }
        if (p.x() > 1.0f && p.vx() > 0.0f) {
            p.x() = 1.0f;
            p.vx() = -p.vx() * m.mRest;
        }
    }
    p.zVel() *= k;
    p.z() = std::clamp(p.z() + p.zVel() * dt, -1.1f, 3.0f);
    p.angle() += p.spin() * dt;
    p.spin() *= std::exp(-dt / 1.5f);
    p.tilt() += p.tiltSpeed() * dt;
    p.tiltSpeed() *= std::exp(-dt / 2.0f);
    p.life() -= dt / (m.mLife * L);
    if (p.x() < -0.2f || p.x() > 1.2f || p.y() < -0.2f || p.y() > 1.35f) p.life() = 0.0f;
    p.life() = std::max(p.life(), 0.0f);
    p.s[2][2] = 0.0f;  // spawned only in the frame of birth
    p.s[2][3] = L;
    return p;
}

// The birth of dead piece `i` (Inertia 1) on a body that moves at (bodyVx, bodyVy) everywhere, whose large
// blur rises to the right (outward normal (-1, 0)) and whose effect output is opaque, so the first candidate
// passes. False when the piece does not try to spawn in this frame.
inline bool modelBirth(int i, const ModelParams& mp, float bodyVx, float bodyVy, Piece& out) {
    using debris::pieceRandom;
    namespace st = debris::stream;
    const debris::MaterialPreset& m = mp.m;
    const uint32_t n = mp.frame;
    const float asp = mp.aspect;
    if (!(pieceRandom(i, n, st::kSpawn) < std::min(mp.amount * 0.6f * m.mSpawn, 0.95f))) return false;
    Piece p;
    p.x() = pieceRandom(i, n, st::kCandX);
    p.y() = pieceRandom(i, n, st::kCandY);
    const float bvx = bodyVx * 1.6f, bvy = bodyVy * 1.6f;
    const float spd = std::hypot(bvx * asp, bvy);
    const float nx = -1.0f, ny = 0.0f;
    float hh[4];
    for (uint32_t c = 0; c < 4; ++c) hh[c] = pieceRandom(i, n, st::kBirth + c);
    const float strong = smoothstep(0.15f, 1.2f, spd);
    const float ix = bvx * m.mInherit, iy = bvy * m.mInherit;
    const float pop = m.mPop * (0.6f + 0.8f * hh[2]) * (0.5f + strong);
    float vx = ix + nx * pop / asp + (hh[0] - 0.5f) * 0.14f / asp * (0.5f + strong);
    float vy = iy + ny * pop + (hh[1] - 0.5f) * 0.14f * (0.5f + strong);
    p.zVel() = (hh[3] - 0.5f) * 2.0f * (m.mPop * 1.8f + 0.15f) * (0.4f + strong);
    p.gravity() = (m.mG >= 0.0f && m.mG < 0.5f) ? 0.02f + 0.12f * hh[0] : m.mG * (0.8f + 0.4f * hh[0]);
    p.spin() = (hh[1] - 0.5f) * 2.0f * m.mSpin * (0.5f + strong);
    p.tiltSpeed() = (hh[2] - 0.5f) * 2.0f * (m.mSpin * 1.2f + 0.4f) * (0.4f + strong);
    const float sMid = 0.5f * (m.mSizeMin + m.mSizeMax);
    const float target = m.mSizeBy >= 0.0f ? m.mSizeMax : m.mSizeMin;
    float size = (sMid + (target - sMid) * strong * std::fabs(m.mSizeBy)) * (0.65f + 0.7f * hh[2]);
    size *= std::exp((hh[3] - 0.5f) * 1.9f);
    size = std::clamp(size, m.mSizeMin * 0.4f, m.mSizeMax * 2.0f);
    const float massK = std::clamp(size / std::max(sMid, 0.0001f), 0.4f, 2.5f);
    const float lag = 0.7f + 0.6f * (hh[1] * 5.3f - std::floor(hh[1] * 5.3f));
    p.vx() = (vx - ix) / std::sqrt(massK) + ix * lag;
    p.vy() = (vy - iy) / std::sqrt(massK) + iy * lag;
    p.life() = 1.0f;
    p.size() = size;
    p.s[2][1] = hh[0] * 97.0f;
    p.s[2][2] = 1.0f;
    const float l = hh[0] * 7.31f + hh[3];
    p.lifeScale() = 0.6f + 0.8f * (l - std::floor(l));
    out = p;
    return true;
}

}  // namespace testdebris
