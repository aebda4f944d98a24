// The debris simulation on synthetic fields, read back from the state textures and compared with a CPU
// model of one step: drag and gravity, floor, walls, body collision, depth, rotation, ageing, bounds, and
// the spawn rule measured over many frames. Also the atlas capture of newborn pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kit/FrameBindings.h"
#include "tests/gl/DebrisSupport.h"

namespace {

using debris::materialPreset;
using testdebris::Fields;
using testdebris::ModelParams;
using testdebris::Piece;
using testdebris::livingPiece;
using testgl::FloatTexture;
using testgl::Vec4;

constexpr int kW = 64, kH = 36;  // render size: aspect 16:9
constexpr float kAspect = static_cast<float>(kW) / static_cast<float>(kH);
constexpr int kF = 64;           // field textures, kF x kF
constexpr int kSolid = 1, kLeaf = 2, kWater = 3, kFragment = 0, kGasFire = 5, kSand = 8;

class DebrisSimulation : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PIPELINE_GL();
        ASSERT_TRUE(debris_.ensure(kW, kH));
        setEffect([](float, float) { return Vec4{0.5f, 0.5f, 0.5f, 1.0f}; });
    }
    void TearDown() override {
        debris_.release();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    void setEffect(const std::function<Vec4(float, float)>& at) {
        testdebris::uploadPicture(debris_.effectTarget().texture(), kW, kH, at);
    }
    // One debris frame on these fields; returns the new current state.
    std::vector<Piece> step(const Fields& fields, const debris::DebrisFrame& frame, const FloatTexture* motion = nullptr) {
        FloatTexture mask(kF, kF, testdebris::picture(kF, kF, fields.mask), true);
        FloatTexture phys(kF, kF, testpipe::uniformTexels(kF, kF, {fields.bodyVx, fields.bodyVy, 0, 0}), true);
        debris::DebrisFrame f = frame;
        f.maskField = mask.id();
        f.physics = phys.id();
        f.motion = motion ? motion->id() : 0;
        kit::FrameBindings bindings(kit::boundDrawFramebuffer());
        debris_.simulate(bindings, testpipe::quad(), f);
        return testdebris::readCurrent(debris_.state());
    }
    static debris::DebrisFrame frame(int preset, float amount = 0.0f, float collide = 1.0f, float ground = 1.0f,
                                     float dt = 1.0f / 60.0f) {
        debris::DebrisFrame f;
        f.preset = preset;
        f.amount = amount;
        f.collide = collide;
        f.ground = ground;
        f.dt = dt;
        return f;
    }
    static ModelParams model(int preset, float collide = 1.0f, float ground = 1.0f, float dt = 1.0f / 60.0f) {
        ModelParams mp;
        mp.m = materialPreset(preset);
        mp.aspect = kAspect;
        mp.collide = collide;
        mp.ground = ground;
        mp.dt = dt;
        return mp;
    }
    // Steps the pieces on the GPU and checks every component against the model.
    std::vector<Piece> expectModelStep(std::vector<Piece> pieces, const Fields& fields, int preset,
                                       float collide = 1.0f, float ground = 1.0f, float dt = 1.0f / 60.0f) {
        testdebris::uploadCurrent(debris_.state(), pieces);
        const std::vector<Piece> got = step(fields, frame(preset, 0.0f, collide, ground, dt));
        ModelParams mp = model(preset, collide, ground, dt);
        mp.frame = debris_.frameCounter();
        for (size_t i = 0; i < pieces.size(); ++i) {
            mp.piece = static_cast<int>(i);
            const Piece want = testdebris::modelStep(pieces[i], mp, fields);
            for (int k = 0; k < 4; ++k)
                for (int c = 0; c < 4; ++c) {
                    const float w = want.s[k][static_cast<size_t>(c)];
                    EXPECT_NEAR(got[i].s[k][static_cast<size_t>(c)], w, 2e-5f + 2e-5f * std::fabs(w))
                        << "piece " << i << ", S" << k << "." << "xyzw"[c];
                }
        }
        return std::vector<Piece>(got.begin(), got.begin() + static_cast<long>(pieces.size()));
    }

    debris::Debris debris_;
};

TEST_F(DebrisSimulation, FreeFlightFollowsTheExactDragSolution) {
    std::vector<Piece> pieces = {
        livingPiece(0.5f, 0.8f, 0.3f, 0.5f, 0.021f, 4.9f),  // middle size
        livingPiece(0.3f, 0.9f, -0.2f, 0.0f, 0.002f, 4.0f),  // small: the time constant is clamped at 0.35
        livingPiece(0.7f, 0.7f, 0.0f, 1.0f, 0.2f, 5.5f),     // big: clamped at 2.8
        livingPiece(0.4f, 0.5f, 0.1f, -0.1f, 0.02f, 0.03f),  // floating
    };
    pieces[0].spin() = 2.0f;
    pieces[0].tilt() = 0.3f;
    pieces[0].tiltSpeed() = 1.0f;
    pieces[0].z() = 0.1f;
    pieces[0].zVel() = 0.5f;
    pieces[1].lifeScale() = 0.0f;  // read as 1
    pieces[2].lifeScale() = 1.4f;
    pieces[3].z() = -1.09f;
    pieces[3].zVel() = -3.0f;  // clamped at -1.1
    for (int f = 0; f < 6; ++f) pieces = expectModelStep(pieces, Fields(), kSolid);
    // A long frame (1/15 s) as well.
    pieces = expectModelStep(pieces, Fields(), kSolid, 1.0f, 1.0f, 1.0f / 15.0f);
    // Gas Fire's turbulence pushes every piece its own random way each frame, as the model does.
    for (int f = 0; f < 3; ++f) expectModelStep(pieces, Fields(), kGasFire);
    EXPECT_FLOAT_EQ(pieces[3].z(), -1.1f);
    // After seven frames the middle piece has fallen and the floater barely.
    EXPECT_LT(pieces[0].vy(), 0.5f);
    EXPECT_GT(pieces[0].life(), 0.9f);
}

TEST_F(DebrisSimulation, FloorBouncesSettlesAndLaysPiecesFlat) {
    std::vector<Piece> pieces = {
        livingPiece(0.5f, 0.05f, 0.5f, -2.0f, 0.02f, 4.9f),   // lands fast: bounces
        livingPiece(0.3f, 0.0402f, 0.5f, 0.0f, 0.02f, 4.9f),  // lands slowly: settles
        livingPiece(0.7f, 0.04f, 0.4f, 0.0f, 0.02f, 4.9f),    // resting: slides and lies down
        livingPiece(0.6f, 0.035f, 0.0f, -0.5f, 0.02f, 0.04f), // floating: no floor for it
    };
    pieces[0].spin() = 5.0f;
    pieces[1].tilt() = 1.0f;
    pieces[2].tilt() = 2.5f;
    const std::vector<Piece> got = expectModelStep(pieces, Fields(), kSolid);
    const float floorY = 0.03f + 0.02f * 0.5f;
    EXPECT_FLOAT_EQ(got[0].y(), floorY);
    EXPECT_GT(got[0].vy(), 0.06f);      // bounced up
    EXPECT_LT(got[0].vx(), 0.5f * 0.8f);  // lost speed along the floor
    EXPECT_FLOAT_EQ(got[1].vy(), 0.0f);   // settled
    EXPECT_LT(got[1].tilt(), 1.0f);       // towards flat
    EXPECT_GT(got[2].tilt(), 2.5f);       // towards pi
    EXPECT_LT(got[3].y(), floorY);        // fell through
    // Without Ground the heavy pieces fall through as well.
    const std::vector<Piece> noFloor = expectModelStep(pieces, Fields(), kSolid, 1.0f, 0.5f);
    EXPECT_LT(noFloor[0].y(), floorY);
    EXPECT_LT(noFloor[0].vy(), 0.0f);
}

TEST_F(DebrisSimulation, WallsReflectWithTheMaterialsRestitution) {
    const std::vector<Piece> pieces = {
        livingPiece(0.005f, 0.5f, -1.0f, 0.0f, 0.02f, 4.9f),
        livingPiece(0.995f, 0.5f, 1.0f, 0.0f, 0.02f, 4.9f),
        livingPiece(-0.05f, 0.5f, 0.2f, 0.0f, 0.02f, 4.9f),  // already moving back in: left alone
    };
    const std::vector<Piece> got = expectModelStep(pieces, Fields(), kSolid);
    EXPECT_FLOAT_EQ(got[0].x(), 0.0f);
    EXPECT_GT(got[0].vx(), 0.0f);
    EXPECT_FLOAT_EQ(got[1].x(), 1.0f);
    EXPECT_LT(got[1].vx(), 0.0f);
    EXPECT_LT(got[2].x(), 0.0f);
    // Collide 0.5 scales the body's restitution, not the walls'.
    expectModelStep(pieces, Fields(), kSolid, 0.5f);
}

TEST_F(DebrisSimulation, BodyPushesPiecesOutAlongItsSurfaceNormal) {
    // Inside the mask everywhere; the large blur rises to the right, so the outward normal points left.
    Fields body;
    body.mask = [](float x, float) { return Vec4{1.0f, 0.8f, 0.2f + 0.6f * x, 0.0f}; };
    body.bodyVx = 0.1f;
    std::vector<Piece> pieces = {
        livingPiece(0.5f, 0.6f, 1.0f, 0.3f, 0.02f, 4.9f),   // flies into the surface
        livingPiece(0.4f, 0.6f, -1.0f, 0.0f, 0.02f, 4.9f),  // flies out of it: only pushed
        livingPiece(0.5f, 0.4f, 1.0f, 0.0f, 0.02f, 4.9f),   // too young to collide
        livingPiece(0.6f, 0.4f, 1.0f, 0.0f, 0.02f, 4.9f),   // away from the body's depth
    };
    pieces[0].life() = 0.5f;
    pieces[1].life() = 0.5f;
    pieces[3].life() = 0.5f;
    pieces[3].z() = 0.3f;
    for (int collide = 0; collide < 3; ++collide) {
        const float c = 0.5f * static_cast<float>(collide);  // 0, 0.5, 1
        const std::vector<Piece> got = expectModelStep(pieces, body, kSolid, c);
        const Piece free = testdebris::modelStep(pieces[2], model(kSolid, c), Fields());
        if (collide == 0) {
            EXPECT_NEAR(got[0].x(), testdebris::modelStep(pieces[0], model(kSolid, 0.0f), Fields()).x(), 1e-6f);
            continue;
        }
        EXPECT_LT(got[0].vx(), 0.0f) << "bounced back out, Collide " << c;
        EXPECT_NE(got[0].spin(), 0.0f) << "a grazing hit tumbles";
        EXPECT_LT(got[1].x(), pieces[1].x() + pieces[1].vx() / 60.0f) << "pushed further out";
        EXPECT_NEAR(got[2].x(), free.x(), 1e-6f);  // passes through
        EXPECT_GT(got[3].vx(), 0.0f);
    }
}

TEST_F(DebrisSimulation, PiecesDieOfAgeAndBeyondTheBounds) {
    std::vector<Piece> pieces = {
        livingPiece(0.5f, 0.5f, 0.0f, 0.0f, 0.02f, 4.9f),
        livingPiece(0.5f, 1.34f, 0.0f, 3.0f, 0.02f, 4.9f),   // flying out of the top
        livingPiece(0.5f, -0.19f, 0.0f, -2.0f, 0.02f, 4.9f),  // out of the bottom, no floor
        livingPiece(-0.19f, 0.5f, -3.0f, 0.0f, 0.02f, 4.9f),  // out of the side, no walls
        livingPiece(0.5f, 1.3f, 0.0f, 0.0f, 0.02f, 4.9f),     // still inside: lives
    };
    pieces[0].life() = 0.005f;
    const std::vector<Piece> got = expectModelStep(pieces, Fields(), kSolid, 0.0f, 0.0f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[static_cast<size_t>(i)].life(), 0.0f) << "piece " << i;
    EXPECT_GT(got[4].life(), 0.99f);
}

TEST_F(DebrisSimulation, CollideZeroMeansNoBodyFloorOrWalls) {
    Fields body;
    body.mask = [](float x, float) { return Vec4{1.0f, 0.8f, 0.2f + 0.6f * x, 0.0f}; };
    std::vector<Piece> pieces = {
        livingPiece(0.5f, 0.6f, 1.0f, 0.0f, 0.02f, 4.9f),
        livingPiece(0.5f, 0.035f, 0.0f, -1.0f, 0.02f, 4.9f),
        livingPiece(0.001f, 0.5f, -1.0f, 0.0f, 0.02f, 4.9f),
    };
    pieces[0].life() = 0.5f;
    const std::vector<Piece> got = expectModelStep(pieces, body, kSolid, 0.0f);
    EXPECT_GT(got[0].vx(), 0.9f);
    EXPECT_LT(got[1].y(), 0.035f);
    EXPECT_LT(got[2].x(), 0.0f);
}

// Spawning, counted over many frames with every piece dead at the start of each.
class DebrisSpawn : public DebrisSimulation {
protected:
    struct Count {
        int trials = 0, spawned = 0;
        std::vector<Piece> births;
    };
    Count run(const Fields& fields, const debris::DebrisFrame& f, int frames, const FloatTexture* motion = nullptr) {
        Count c;
        for (int n = 0; n < frames; ++n) {
            testdebris::uploadCurrent(debris_.state(), {});
            const std::vector<Piece> got = step(fields, f, motion);
            for (Piece p : got) {
                ++c.trials;
                if (p.s[2][2] > 0.5f) {
                    ++c.spawned;
                    c.births.push_back(p);
                }
            }
        }
        return c;
    }
    static Fields movingEdge() {
        Fields f;
        f.mask = [](float, float) { return Vec4{1.0f, 0.5f, 0.5f, 0.0f}; };  // the soft edge everywhere
        f.bodyVx = 0.5f;
        return f;
    }
    static Fields stillUnderside() {
        Fields f;  // the large blur rises upwards: every point is on the body's underside
        f.mask = [](float, float y) { return Vec4{1.0f, 0.5f, 0.2f + 0.6f * y, 0.0f}; };
        return f;
    }
    static void expectBirthValues(const Count& c, int preset) {
        const debris::MaterialPreset& m = materialPreset(preset);
        for (Piece p : c.births) {
            EXPECT_FLOAT_EQ(p.life(), 1.0f);
            EXPECT_EQ(p.z(), 0.0f);
            EXPECT_EQ(p.angle(), 0.0f);
            EXPECT_EQ(p.tilt(), 0.0f);
            EXPECT_GE(p.size(), m.mSizeMin * 0.4f - 1e-7f);
            EXPECT_LE(p.size(), m.mSizeMax * 2.0f + 1e-7f);
            EXPECT_GE(p.lifeScale(), 0.6f);
            EXPECT_LE(p.lifeScale(), 1.4f);
            EXPECT_GE(p.s[2][1], 0.0f);
            EXPECT_LT(p.s[2][1], 97.0f);
            if (m.mG >= 0.0f && m.mG < 0.5f) {
                EXPECT_GE(p.gravity(), 0.02f);
                EXPECT_LE(p.gravity(), 0.14f);
            } else {
                EXPECT_NEAR(p.gravity(), m.mG, std::fabs(m.mG) * 0.2f + 1e-6f);
            }
            EXPECT_GE(p.x(), 0.0f);
            EXPECT_LE(p.x(), 1.0f);
            EXPECT_GE(p.y(), 0.0f);
            EXPECT_LE(p.y(), 1.0f);
        }
    }
};

TEST_F(DebrisSpawn, MovingOpaqueEdgeSpawnsWithTheStatedChance) {
    // 40 frames x 96 pieces: the rate is within 5 standard deviations (about 0.03) of its chance.
    const Count solid = run(movingEdge(), frame(kSolid, 0.35f), 40);
    EXPECT_NEAR(static_cast<double>(solid.spawned) / solid.trials, 0.21, 0.033);
    expectBirthValues(solid, kSolid);
    // Debris 1 with Sand Dust (mSpawn 3): capped at 0.95.
    const Count sand = run(movingEdge(), frame(kSand, 1.0f), 20);
    EXPECT_NEAR(static_cast<double>(sand.spawned) / sand.trials, 0.95, 0.025);
    expectBirthValues(sand, kSand);
    // Floating material: gravity from 0.02..0.14.
    expectBirthValues(run(movingEdge(), frame(kFragment, 1.0f), 5), kFragment);
    // Pieces inherit the body's motion: on average they fly with it, to the right.
    double vx = 0.0;
    for (Piece p : sand.births) vx += p.vx();
    EXPECT_GT(vx / sand.births.size(), 0.3);
}

// One frame of births with fixed inputs pins every birth value against the model: position, velocity, depth
// velocity, gravity, spin, tilt speed, size, piece seed and life scale, for a heavy, a floating and a
// dripping material.
TEST_F(DebrisSpawn, BirthValuesFollowTheModel) {
    Fields body;  // the large blur rises to the right: the outward normal is (-1, 0) everywhere
    body.mask = [](float x, float) { return Vec4{1.0f, 0.5f, 0.2f + 0.6f * x, 0.0f}; };
    body.bodyVx = 0.5f;
    body.bodyVy = 0.3f;
    for (const int preset : {kSolid, kFragment, kWater}) {
        SCOPED_TRACE(preset);
        testdebris::uploadCurrent(debris_.state(), {});
        const std::vector<Piece> got = step(body, frame(preset, 1.0f));
        ModelParams mp = model(preset);
        mp.amount = 1.0f;
        mp.frame = debris_.frameCounter();
        int born = 0;
        for (int i = 0; i < debris::kPieces; ++i) {
            const Piece& g = got[static_cast<size_t>(i)];
            Piece want;
            if (!testdebris::modelBirth(i, mp, body.bodyVx, body.bodyVy, want)) {
                EXPECT_EQ(g.life(), 0.0f) << "piece " << i << " does not try this frame";
                continue;
            }
            ++born;
            if (want.x() < 0.012f || want.x() > 0.988f) continue;  // the blur's gradient is clamped at the edges
            for (int k = 0; k < 4; ++k)
                for (int c = 0; c < 4; ++c) {
                    const float w = want.s[k][static_cast<size_t>(c)];
                    EXPECT_NEAR(g.s[k][static_cast<size_t>(c)], w, 2e-5f + 2e-5f * std::fabs(w))
                        << "piece " << i << ", S" << k << "." << "xyzw"[c];
                }
        }
        EXPECT_GT(born, 40);
    }
}

// The random numbers keep their variety however long debris runs: spawn rate, where candidates land and the
// turbulence agree at frame counter 500 and 8,500.
TEST_F(DebrisSpawn, RandomnessHoldsAtAnyFrameCounter) {
    struct Figures {
        double rate, meanX, meanY, varX, varY;
    };
    auto spawning = [&](uint32_t start) {
        debris_.setClock(start - 1, 0.0f);  // the next frame is `start`
        const Count c = run(movingEdge(), frame(kSolid, 0.35f), 40);
        Figures f{static_cast<double>(c.spawned) / c.trials, 0, 0, 0, 0};
        for (const Piece& p : c.births) f.meanX += p.x(), f.meanY += p.y();
        const double n = static_cast<double>(c.births.size());
        f.meanX /= n;
        f.meanY /= n;
        for (const Piece& p : c.births)
            f.varX += (p.x() - f.meanX) * (p.x() - f.meanX), f.varY += (p.y() - f.meanY) * (p.y() - f.meanY);
        f.varX /= n;
        f.varY /= n;
        return f;
    };
    for (const uint32_t start : {500u, 8500u}) {
        const Figures f = spawning(start);
        SCOPED_TRACE(start);
        // About 800 births: 5 standard deviations of each figure.
        EXPECT_NEAR(f.rate, 0.21, 0.033);
        EXPECT_NEAR(f.meanX, 0.5, 0.05);
        EXPECT_NEAR(f.meanY, 0.5, 0.05);
        EXPECT_NEAR(f.varX, 1.0 / 12.0, 0.02);  // uniform over the picture
        EXPECT_NEAR(f.varY, 1.0 / 12.0, 0.02);
    }

    // Turbulence: what the step adds beyond the model without it, over 96 Gas Fire pieces in 20 frames.
    const ModelParams mp = model(kGasFire);
    const double sdY = materialPreset(kGasFire).mTurb * std::sqrt(1.0 / 60.0) * 4.0 / std::sqrt(12.0);
    const double sdX = sdY / kAspect;
    std::vector<Piece> pieces;
    for (int i = 0; i < debris::kPieces; ++i)
        pieces.push_back(livingPiece(0.1f + 0.008f * static_cast<float>(i), 0.5f, 0.1f, 0.2f, 0.03f, -0.9f));
    for (const uint32_t start : {500u, 8500u}) {
        SCOPED_TRACE(start);
        debris_.setClock(start - 1, 0.0f);
        std::vector<double> px(pieces.size()), py(pieces.size()), pyy(pieces.size());
        double sx = 0, sy = 0, sxx = 0, syy = 0;
        const int frames = 20;
        for (int f = 0; f < frames; ++f) {
            testdebris::uploadCurrent(debris_.state(), pieces);
            const std::vector<Piece> got = step(Fields(), frame(kGasFire));
            for (size_t i = 0; i < pieces.size(); ++i) {
                const Piece calm = testdebris::modelStep(pieces[i], mp, Fields(), false);
                const double tx = got[i].vx() - calm.vx(), ty = got[i].vy() - calm.vy();
                sx += tx, sy += ty, sxx += tx * tx, syy += ty * ty;
                py[i] += ty;
                pyy[i] += ty * ty;
            }
        }
        const double n = static_cast<double>(frames * debris::kPieces);
        EXPECT_NEAR(sx / n, 0.0, 5.0 * sdX / std::sqrt(n));
        EXPECT_NEAR(sy / n, 0.0, 5.0 * sdY / std::sqrt(n));
        EXPECT_NEAR(std::sqrt(sxx / n), sdX, 0.1 * sdX);
        EXPECT_NEAR(std::sqrt(syy / n), sdY, 0.1 * sdY);
        // A jitter, not a steady drift: each piece's push changes from frame to frame.
        double within = 0.0;
        for (size_t i = 0; i < pieces.size(); ++i) {
            const double m = py[i] / frames;
            within += std::sqrt(std::max(pyy[i] / frames - m * m, 0.0));
        }
        EXPECT_GT(within / static_cast<double>(pieces.size()), 0.8 * sdY);
    }
}

// A debris program that does not compile switches debris off, and it stays off (no compile per frame)
// until the clean-up hook; the next set-up compiles again.
TEST(DebrisPrograms, AFailedCompileSwitchesDebrisOffUntilCleanUp) {
    REQUIRE_PIPELINE_GL();
    debris::Debris d;
    d.setShaderPrefix("#error broken on purpose");
    EXPECT_FALSE(d.ensure(kW, kH));
    EXPECT_TRUE(d.programsFailed());
    d.setShaderPrefix(std::string());
    EXPECT_FALSE(d.ensure(kW, kH)) << "not tried again before the clean-up";
    EXPECT_FALSE(d.state().complete());
    d.release();
    EXPECT_FALSE(d.programsFailed());
    EXPECT_TRUE(d.ensure(kW, kH));
    d.release();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(DebrisSpawn, StillBodySpawnsOnlyDrips) {
    EXPECT_EQ(run(stillUnderside(), frame(kSolid, 1.0f), 30).spawned, 0);
    EXPECT_EQ(run(stillUnderside(), frame(kLeaf, 1.0f), 10).spawned, 0);
    // Water drips from the underside: 0.95 x one in four candidates.
    const Count water = run(stillUnderside(), frame(kWater, 1.0f), 40);
    EXPECT_NEAR(static_cast<double>(water.spawned) / water.trials, 0.95 * 0.25, 0.035);
    for (Piece p : water.births) {
        EXPECT_FLOAT_EQ(p.vx(), 0.0f);
        EXPECT_FLOAT_EQ(p.vy(), -0.05f);
        EXPECT_EQ(p.zVel(), 0.0f);
    }
    expectBirthValues(water, kWater);
    // The top of a still body does not drip.
    Fields top = stillUnderside();
    top.mask = [](float, float y) { return Vec4{1.0f, 0.5f, 0.8f - 0.6f * y, 0.0f}; };
    EXPECT_EQ(run(top, frame(kWater, 1.0f), 20).spawned, 0);
}

TEST_F(DebrisSpawn, NothingSpawnsWhereTheEffectIsTranslucentOrNothingMoves) {
    // Left half below 0.6 alpha, right half opaque: births only on the right.
    setEffect([](float x, float) { return x < 0.5f ? Vec4{0.5f, 0.5f, 0.5f, 0.55f} : Vec4{1.0f, 1.0f, 1.0f, 1.0f}; });
    const Count half = run(movingEdge(), frame(kSand, 1.0f), 10);
    // Among 24 candidates one lands on the right half: every piece that tries (0.95) is born, 912 of 960
    // give or take 5 standard deviations (candidates collapsed onto one point: half that).
    EXPECT_NEAR(half.spawned, 912.0, 34.0);
    for (Piece p : half.births) EXPECT_GE(p.x(), 0.5f - 1.0f / kW);
    // Off the soft edge (deep inside, large blur 1) nothing spawns.
    Fields inside = movingEdge();
    inside.mask = [](float, float) { return Vec4{1.0f, 1.0f, 1.0f, 0.0f}; };
    EXPECT_EQ(run(inside, frame(kSand, 1.0f), 10).spawned, 0);
    // Where the motion history is below 0.3 nothing spawns either.
    FloatTexture still(kF, kF, testpipe::uniformTexels(kF, kF, {0.2f, 0, 0, 0}), true);
    EXPECT_EQ(run(movingEdge(), frame(kSand, 1.0f), 10, &still).spawned, 0);
    FloatTexture moving(kF, kF, testpipe::uniformTexels(kF, kF, {0.4f, 0, 0, 0}), true);
    EXPECT_GT(run(movingEdge(), frame(kSand, 1.0f), 2, &moving).spawned, 100);
}

// Only an opaque patch of the effect output, about 5 % of the picture, lets a candidate pass. Each dead
// piece that tries walks its 24 candidates in turn and is born at the first inside the patch: exactly there,
// as the CPU hash places it (bit for bit), and with 24 independent candidates about 0.95 x (1 - 0.95^24),
// 69 %, of the pieces are born in a frame, where candidates collapsed onto one point would give 5 %.
TEST_F(DebrisSpawn, EveryCandidateIsTriedInTurn) {
    // Opaque texels 30..43 x 14..22 of the 64 x 36 render size; the rest transparent.
    auto opaque = [](int x, int y) { return x >= 30 && x < 44 && y >= 14 && y < 23; };
    setEffect([&](float u, float v) {
        const bool in = opaque(static_cast<int>(u * kW), static_cast<int>(v * kH));
        return in ? Vec4{1.0f, 1.0f, 1.0f, 1.0f} : Vec4{0.0f, 0.0f, 0.0f, 0.0f};
    });
    // The effect output's alpha as the simulation's filtered read gives it (texel centres, clamped edges).
    auto alphaAt = [&](double u, double v) {
        const double tx = std::clamp(u * kW - 0.5, 0.0, kW - 1.0), ty = std::clamp(v * kH - 0.5, 0.0, kH - 1.0);
        const int x0 = static_cast<int>(tx), y0 = static_cast<int>(ty);
        const int x1 = std::min(x0 + 1, kW - 1), y1 = std::min(y0 + 1, kH - 1);
        const double fx = tx - x0, fy = ty - y0;
        auto a = [&](int x, int y) { return opaque(x, y) ? 1.0 : 0.0; };
        return (1 - fx) * (1 - fy) * a(x0, y0) + fx * (1 - fy) * a(x1, y0) + (1 - fx) * fy * a(x0, y1) + fx * fy * a(x1, y1);
    };
    // The share of the picture where a candidate passes, on a fine grid.
    double pass = 0.0;
    const int grid = 1000;
    for (int y = 0; y < grid; ++y)
        for (int x = 0; x < grid; ++x) pass += alphaAt((x + 0.5) / grid, (y + 0.5) / grid) >= 0.6 ? 1.0 : 0.0;
    pass /= static_cast<double>(grid) * grid;
    ASSERT_NEAR(pass, 0.05, 0.01);

    namespace st = debris::stream;
    const int frames = 20;
    int tries = 0, born = 0, later = 0, unclear = 0, wrong = 0;
    for (int n = 0; n < frames; ++n) {
        testdebris::uploadCurrent(debris_.state(), {});
        const std::vector<Piece> got = step(movingEdge(), frame(kSand, 1.0f));
        const uint32_t counter = debris_.frameCounter();
        for (int i = 0; i < debris::kPieces; ++i) {
            const Piece& g = got[static_cast<size_t>(i)];
            const bool spawned = g.s[2][2] > 0.5f;
            born += spawned ? 1 : 0;
            if (!(debris::pieceRandom(i, counter, st::kSpawn) < 0.95f)) {
                EXPECT_FALSE(spawned) << "piece " << i << " does not try in frame " << counter;
                continue;
            }
            ++tries;
            int first = -1;
            bool clear = true;
            for (uint32_t k = 0; k < 24 && first < 0; ++k) {
                const float x = debris::pieceRandom(i, counter, st::kCandX + k);
                const float y = debris::pieceRandom(i, counter, st::kCandY + k);
                const double a = alphaAt(x, y);
                clear = clear && std::fabs(a - 0.6) > 0.02;  // the filter's own rounding decides there
                if (a >= 0.6) first = static_cast<int>(k);
            }
            if (!clear) {
                ++unclear;
                continue;
            }
            if (spawned != (first >= 0)) {
                ++wrong;
                continue;
            }
            if (first < 0) continue;
            later += first > 0 ? 1 : 0;
            EXPECT_EQ(g.x(), debris::pieceRandom(i, counter, st::kCandX + static_cast<uint32_t>(first)))
                << "piece " << i << ", candidate " << first;
            EXPECT_EQ(g.y(), debris::pieceRandom(i, counter, st::kCandY + static_cast<uint32_t>(first)))
                << "piece " << i << ", candidate " << first;
        }
    }
    EXPECT_EQ(wrong, 0) << "pieces born where no candidate passes, or not born where one does";
    EXPECT_LT(unclear, tries / 20);
    EXPECT_GT(later, born * 3 / 4) << "most are born at a later candidate";
    // Per try, born with chance 1 - (1 - pass)^24; 5 standard deviations of the count.
    const double chance = 1.0 - std::pow(1.0 - pass, 24.0);
    const double trials = frames * debris::kPieces;
    const double expected = trials * 0.95 * chance;
    EXPECT_NEAR(born, expected, 5.0 * std::sqrt(trials * 0.95 * chance * (1.0 - 0.95 * chance)));
}

TEST_F(DebrisSpawn, NewbornPiecesCaptureTheirPatchAndKeepIt) {
    // The effect output is a colour ramp: red = x, green = y.
    setEffect([](float x, float y) { return Vec4{x, y, 0.0f, 1.0f}; });
    const Count c = run(movingEdge(), frame(kSand, 1.0f), 1);
    ASSERT_GT(c.spawned, 50);
    const std::vector<Vec4> atlas = testpipe::readBack(debris_.state().currentAtlas());
    const std::vector<Piece> pieces = testdebris::readCurrent(debris_.state());
    auto tileCentre = [&](int i) {
        return testpipe::texelAt(atlas, debris::kAtlasWidth, (i % 12) * 32 + 16, (i / 12) * 32 + 16);
    };
    for (int i = 0; i < debris::kPieces; ++i) {
        Piece p = pieces[static_cast<size_t>(i)];
        if (p.s[2][2] < 0.5f) continue;
        const Vec4 t = tileCentre(i);
        EXPECT_NEAR(t[0], p.x(), 0.03f) << "piece " << i;
        EXPECT_NEAR(t[1], p.y(), 0.03f) << "piece " << i;
    }
    // Next frame nothing is born and the effect turns blue: every tile keeps its look.
    setEffect([](float, float) { return Vec4{0.0f, 0.0f, 1.0f, 1.0f}; });
    step(movingEdge(), frame(kSand, 0.0f));
    const std::vector<Vec4> kept = testpipe::readBack(debris_.state().currentAtlas());
    EXPECT_EQ(kept, atlas);
}

}  // namespace
