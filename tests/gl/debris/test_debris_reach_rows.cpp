// The reach pass against its CPU replica (tests/unit/DebrisBounds.h, which the bound test checks against the
// composite's coverage): every row of every piece, for every material with its own and with random settings,
// so the replica cannot drift from the shader. And the twinkle and streak flicker carry on smoothly where the
// debris time wraps.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "kit/FrameBindings.h"
#include "kit/Scoped.h"
#include "tests/gl/DebrisSupport.h"
#include "tests/unit/DebrisBounds.h"

namespace {

using testdebris::Piece;
using testgl::Vec4;

class DebrisReachRows : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PIPELINE_GL();
        ASSERT_TRUE(tiles_.compile());
        ASSERT_TRUE(state_.create());
        ASSERT_TRUE(tiles_.ensure(192, 108));
    }
    void TearDown() override {
        tiles_.releasePrograms();
        tiles_.releaseTargets();
        state_.release();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // The reach rows of these pieces: row r of piece i at [r * 96 + i].
    std::vector<Vec4> rows(const std::vector<Piece>& pieces, const debris::TileInputs& in) {
        testdebris::uploadCurrent(state_, pieces);
        kit::RestoringViewport keep;
        kit::FrameBindings bindings(kit::boundDrawFramebuffer());
        tiles_.run(bindings, testpipe::quad(), state_, in);
        return testpipe::readBack(tiles_.reachRow());
    }

    debris::DebrisTiles tiles_;
    debris::DebrisState state_;
};

std::vector<Piece> randomPieces(const debris::MaterialPreset& m, std::mt19937& rng) {
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    std::vector<Piece> pieces;
    for (int i = 0; i < debris::kPieces; ++i) {
        const float speed = i % 11 == 0 ? 0.0f : i % 4 == 0 ? uni(5.0f, 20.0f) : uni(0.0f, 3.0f);
        const float dir = uni(-3.1416f, 3.1416f);
        Piece p = testdebris::livingPiece(uni(0.0f, 1.0f), uni(0.0f, 1.0f), speed * std::cos(dir), speed * std::sin(dir),
                                          uni(m.mSizeMin * 0.5f, m.mSizeMax * 2.0f), m.mG);
        p.life() = i % 8 == 0 ? 0.0f : i % 4 == 1 ? uni(0.0f, 0.01f) : uni(0.0f, 1.0f);
        p.angle() = uni(-6.3f, 6.3f);
        p.tilt() = i % 3 == 0 ? 1.5708f : uni(-6.3f, 6.3f);
        p.s[2][1] = uni(0.0f, 97.0f);
        p.z() = uni(-1.2f, 3.0f);
        pieces.push_back(p);
    }
    return pieces;
}

TEST_F(DebrisReachRows, TheReplicaGivesEveryRowOfThePass) {
    std::mt19937 rng(39);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    for (int preset = 0; preset < debris::kPresetCount; ++preset)
        for (const bool randomSettings : {false, true}) {
            debris::MaterialPreset m = debris::materialPreset(preset);
            if (randomSettings) {
                m.mStretch = uni(0.0f, 0.5f);
                m.mExpand = uni(0.0f, 3.0f);
                m.mTwinkle = uni(0.0f, 1.0f);
                m.mFlutA = uni(0.0f, 0.4f);
                m.mFlutW = uni(0.0f, 8.0f);
                m.mLife = uni(0.5f, 3.0f);
            }
            const std::vector<Piece> pieces = randomPieces(m, rng);
            debris::TileInputs in;
            in.preset = &m;
            in.aspect = randomSettings ? 4.0f / 3.0f : 16.0f / 9.0f;
            in.lastDt = randomSettings ? 1.0f / 30.0f : 1.0f / 60.0f;
            in.ptime = uni(0.0f, 4096.0f);
            const std::vector<Vec4> gpu = rows(pieces, in);
            int off = 0;
            float worst = 0.0f;
            for (int i = 0; i < debris::kPieces; ++i) {
                debrisbounds::PieceState s;
                for (int k = 0; k < 4; ++k)
                    for (int c = 0; c < 4; ++c) s.s[k][static_cast<size_t>(c)] = pieces[static_cast<size_t>(i)].s[k][c];
                debrisbounds::ReachInputs ri;
                ri.piece = i;
                ri.lastDt = in.lastDt;
                ri.ptime = in.ptime;
                ri.aspect = in.aspect;
                ri.m = m;
                const debrisbounds::Rows cpu = debrisbounds::reachRows(s, ri);
                for (int r = 0; r < debris::kReachRows; ++r)
                    for (int c = 0; c < 4; ++c) {
                        const float a = gpu[static_cast<size_t>(r * debris::kPieces + i)][c];
                        const float b = cpu.r[r][static_cast<size_t>(c)];
                        const float d = std::fabs(a - b) / std::max(1.0f, std::fabs(b));
                        worst = std::max(worst, d);
                        if (d > 2e-3f) {
                            ++off;
                            if (off <= 5)
                                ADD_FAILURE() << "preset " << preset << (randomSettings ? " (random settings)" : "")
                                              << ", piece " << i << ", row " << r << "." << c << ": pass " << a
                                              << ", replica " << b;
                        }
                    }
            }
            EXPECT_EQ(off, 0) << "preset " << preset << ", worst relative difference " << worst;
        }
}

// Across the wrap of the debris time the twinkle (Light) and the streak flicker (Sparks) carry on as if it
// had not wrapped: their frequencies are whole numbers of cycles per period. The first frame after the wrap
// against the same instant counted on past 4,096 s (within what single precision holds there, 0.0005 s).
TEST_F(DebrisReachRows, TwinkleAndStreakCarryOnAcrossTheWrap) {
    std::mt19937 rng(36);
    constexpr float kStep = 1.0f / 60.0f;
    for (const int preset : {6, 7}) {  // Light, Sparks
        debris::MaterialPreset m = debris::materialPreset(preset);
        m.mTwinkle = 1.0f;  // the full depth
        const std::vector<Piece> pieces = randomPieces(m, rng);
        const int channel = preset == 6 ? 0 : 1;  // row 7: twinkle; streak flicker
        auto row7 = [&](float ptime) {
            debris::TileInputs in;
            in.preset = &m;
            in.aspect = 16.0f / 9.0f;
            in.ptime = ptime;
            const std::vector<Vec4> r = rows(pieces, in);
            std::vector<float> v;
            for (int i = 0; i < debris::kPieces; ++i) v.push_back(r[static_cast<size_t>(7 * debris::kPieces + i)][channel]);
            return v;
        };
        auto largestChange = [](const std::vector<float>& a, const std::vector<float>& b) {
            float d = 0.0f;
            for (size_t i = 0; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
            return d;
        };
        // The debris time as the plug-in adds it up: the first frame after the wrap.
        const float before = 4096.0f - 0.5f * kStep;
        const float after = std::fmod(before + kStep, 4096.0f);
        const float frame = largestChange(row7(before), row7(before + kStep));
        const float wrap = largestChange(row7(after), row7(before + kStep));
        EXPECT_GT(frame, 0.05f) << "preset " << preset << ": it flickers";
        EXPECT_LE(wrap, 0.015f) << "preset " << preset << ": after the wrap " << wrap << " off, a frame's change "
                               << frame;
    }
}

}  // namespace
