// The debris composite on hand-written state textures: the effect output alone when nothing lives, depth
// scaling, front and back layers, the Digital grid and flicker, the contact shadow, and valid premultiplied
// output for every material.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "kit/FrameBindings.h"
#include "kit/Scoped.h"
#include "tests/gl/DebrisSupport.h"

namespace {

using debris::materialPreset;
using testdebris::Piece;
using testdebris::livingPiece;
using testgl::FloatTexture;
using testgl::Vec4;

constexpr int kSand = 8, kDigital = 9;

class DebrisCompositeTest : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PIPELINE_GL();
        ASSERT_TRUE(composite_.compile());
        ASSERT_TRUE(tiles_.compile());
        ASSERT_TRUE(state_.create());
        // Every tile an opaque orange patch, as tiles cut from an opaque effect output are.
        testdebris::uploadPicture(state_.currentAtlas().texture(), debris::kAtlasWidth, debris::kAtlasHeight,
                                  [](float, float) { return Vec4{0.9f, 0.5f, 0.2f, 1.0f}; });
    }
    void TearDown() override {
        composite_.release();
        tiles_.releasePrograms();
        tiles_.releaseTargets();
        state_.release();
        out_.release();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // The composite of these pieces over `effect` into a size x size float target.
    // The render size is the output's, `aspect` only the pieces' projection (as a stretched output has it).
    // `with` another composite program: the reference that visits every piece.
    std::vector<Vec4> draw(GLuint effect, const std::vector<Piece>& pieces, int preset, int size = 128,
                           float ptime = 0.0f, float aspect = 1.0f, const debris::DebrisComposite* with = nullptr,
                           int height = 0) {
        if (height <= 0) height = size;
        if (out_.width() != size || out_.height() != height) {
            out_.release();
            EXPECT_TRUE(out_.create(size, height, GL_RGBA32F));
        }
        testdebris::uploadCurrent(state_, pieces);
        debris::TileInputs t;
        t.aspect = aspect;
        t.ptime = ptime;
        t.preset = &materialPreset(preset);
        EXPECT_TRUE(tiles_.ensure(size, height));
        {
            kit::RestoringViewport keep;
            kit::FrameBindings bindings(kit::boundDrawFramebuffer());
            tiles_.run(bindings, testpipe::quad(), state_, t);
        }
        debris::CompositeInputs in;
        in.effect = effect;
        in.aspect = aspect;
        in.preset = &materialPreset(preset);
        {
            kit::RestoringBothFramebuffers fb(out_.framebuffer());
            glViewport(0, 0, size, height);
            const GLfloat zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            glClearBufferfv(GL_COLOR, 0, zero);  // a pixel left out shows as nothing
            if (blend_) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            }
            kit::FrameBindings bindings(kit::boundDrawFramebuffer());
            (with ? *with : composite_).draw(bindings, testpipe::quad(), state_, tiles_, in);
            glDisable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ZERO);
        }
        return testpipe::readBack(out_);
    }
    static double alphaSum(const std::vector<Vec4>& px) {
        double s = 0.0;
        for (const Vec4& p : px) s += p[3];
        return s;
    }
    Vec4 at(const std::vector<Vec4>& px, float u, float v) const {
        const int n = out_.width();
        return testpipe::texelAt(px, n, std::min(n - 1, static_cast<int>(u * n)), std::min(n - 1, static_cast<int>(v * n)));
    }

    debris::DebrisComposite composite_;
    debris::DebrisTiles tiles_;
    debris::DebrisState state_;
    pipeline::RenderTarget out_;
    bool blend_ = false;  // the composite drawn with premultiplied blending over its target
};

TEST_F(DebrisCompositeTest, NoLivingPieceGivesTheEffectOutputUpscaledAndClamped) {
    // A 2 x 2 effect output with values no valid picture holds: colour above alpha, alpha above 1, negatives.
    const std::vector<Vec4> fxTexels = {{0.8f, 0.2f, 0.1f, 0.5f}, {0.1f, 0.2f, 0.3f, 1.0f},
                                        {-0.5f, 0.4f, 0.4f, 0.4f}, {1.5f, 1.5f, 1.5f, 1.5f}};
    FloatTexture fx(2, 2, fxTexels, true);
    // Dead pieces in view, one low enough for a floor shadow: none of them shows.
    std::vector<Piece> dead = {livingPiece(0.5f, 0.5f, 0.0f, 0.0f, 0.2f, 4.9f), livingPiece(0.2f, 0.04f, 0, 0, 0.1f, 4.9f)};
    for (Piece& p : dead) p.life() = 0.0f;
    const int n = 64;
    const std::vector<Vec4> got = draw(fx.id(), dead, kSand, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Bilinear filtering of the 2 x 2 texture, clamped to its edges.
            const float u = std::clamp((static_cast<float>(x) + 0.5f) / n * 2.0f - 0.5f, 0.0f, 1.0f);
            const float v = std::clamp((static_cast<float>(y) + 0.5f) / n * 2.0f - 0.5f, 0.0f, 1.0f);
            Vec4 want;
            for (size_t c = 0; c < 4; ++c)
                want[c] = (1 - u) * (1 - v) * fxTexels[0][c] + u * (1 - v) * fxTexels[1][c] +
                          (1 - u) * v * fxTexels[2][c] + u * v * fxTexels[3][c];
            want[3] = std::clamp(want[3], 0.0f, 1.0f);
            for (size_t c = 0; c < 3; ++c) want[c] = std::clamp(want[c], 0.0f, want[3]);
            const Vec4 g = testpipe::texelAt(got, n, x, y);
            for (size_t c = 0; c < 4; ++c) ASSERT_NEAR(g[c], want[c], 0.01f) << x << ", " << y << " channel " << c;
        }
}

TEST_F(DebrisCompositeTest, NearerPiecesAreDrawnLarger) {
    FloatTexture clear(1, 1, {{0, 0, 0, 0}});
    auto area = [&](float z) {
        Piece p = livingPiece(0.5f, 0.5f, 0.0f, 0.0f, 0.05f, 4.9f);
        p.z() = z;
        return alphaSum(draw(clear.id(), {p}, kSand, 256));
    };
    const double a0 = area(0.0f);
    ASSERT_GT(a0, 50.0);
    // Coverage is scaled by the depth haze as well: 1 - 0.35 x clamp(|z| x 0.35, 0, 0.6).
    EXPECT_NEAR(area(-1.1f) / a0 / (1.0 - 0.35 * 0.385), 2.2 * 2.2, 0.05 * 4.84);
    EXPECT_NEAR(area(3.0f) / a0 / (1.0 - 0.35 * 0.6), 0.4 * 0.4, 0.05 * 0.16);
}

TEST_F(DebrisCompositeTest, BehindPiecesHideBehindTheBodyFrontPiecesCoverIt) {
    // Opaque red effect on the left half, transparent on the right.
    FloatTexture fx(2, 1, {{1, 0, 0, 1}, {0, 0, 0, 0}}, false);
    Piece onBody = livingPiece(0.25f, 0.5f, 0, 0, 0.06f, 4.9f);
    Piece offBody = livingPiece(0.75f, 0.5f, 0, 0, 0.06f, 4.9f);
    const std::vector<Vec4> behind = draw(fx.id(), {onBody, offBody}, kSand);
    const Vec4 hidden = at(behind, 0.25f, 0.5f);
    EXPECT_NEAR(hidden[0], 1.0f, 1e-6f);
    EXPECT_NEAR(hidden[1], 0.0f, 1e-6f);
    EXPECT_GT(at(behind, 0.75f, 0.5f)[3], 0.9f);  // seen where the effect is transparent
    onBody.z() = -0.5f;  // flying at the camera: drawn larger and further from the centre, at x = 1/6
    const Vec4 covering = at(draw(fx.id(), {onBody}, kSand), 1.0f / 6.0f, 0.5f);
    EXPECT_GT(covering[1], 0.1f);  // the piece's orange, not the red underneath
    EXPECT_NEAR(covering[3], 1.0f, 1e-3f);
}

TEST_F(DebrisCompositeTest, LowPiecesCastAContactShadow) {
    FloatTexture clear(1, 1, {{0, 0, 0, 0}});
    const std::vector<Vec4> got = draw(clear.id(), {livingPiece(0.5f, 0.05f, 0, 0, 0.01f, 4.9f)}, kSand);
    const Vec4 under = at(got, 0.5f, 0.03f);  // on the floor, below the piece
    EXPECT_GT(under[3], 0.1f);
    EXPECT_EQ(under[0], 0.0f);  // black
    EXPECT_EQ(at(got, 0.2f, 0.03f)[3], 0.0f);  // only near the piece
    EXPECT_EQ(at(got, 0.5f, 0.09f)[3], 0.0f);  // only at the bottom of the picture
}

TEST_F(DebrisCompositeTest, DigitalPiecesSnapToTheirGridUnrotatedAndFlicker) {
    FloatTexture clear(1, 1, {{0, 0, 0, 0}});
    // A 1/15 s slot in which piece 0 shows.
    float ptime = 0.0f;
    for (int slot = 0; slot < 100; ++slot) {
        ptime = (static_cast<float>(slot) + 0.5f) / 15.0f;
        if (alphaSum(draw(clear.id(), {livingPiece(0.51f, 0.5f, 0, 0, 0.06f, 3.0f)}, kDigital, 64, ptime)) > 1.0) break;
    }
    auto image = [&](float x, float angle) {
        Piece p = livingPiece(x, 0.5f, 0, 0, 0.06f, 3.0f);
        p.angle() = angle;
        return draw(clear.id(), {p}, kDigital, 128, ptime);
    };
    const std::vector<Vec4> base = image(0.51f, 0.0f);
    EXPECT_GT(alphaSum(base), 50.0);
    EXPECT_EQ(image(0.52f, 0.0f), base);  // same grid cell of 0.06
    EXPECT_EQ(image(0.53f, 0.7f), base);  // and never rotated
    EXPECT_NE(image(0.55f, 0.0f), base);  // the next cell

    // About 18 % of the pieces vanish in each slot, in the first minute as after 3,000 s of debris time:
    // 8 pieces over 100 slots each (5 standard deviations: 0.07). Every piece flickers.
    std::vector<Piece> pieces;
    for (int i = 0; i < 8; ++i)
        pieces.push_back(livingPiece(0.1f + 0.1f * static_cast<float>(i), 0.5f, 0, 0, 0.03f, 3.0f));
    for (const float start : {10.0f, 3000.0f}) {
        int gone = 0;
        int flickered[8] = {};
        for (int slot = 0; slot < 100; ++slot) {
            const float slotTime = start + (static_cast<float>(slot) + 0.5f) / 15.0f;
            const std::vector<Vec4> got = draw(clear.id(), pieces, kDigital, 64, slotTime);
            for (int i = 0; i < 8; ++i)
                if (at(got, 0.1f + 0.1f * static_cast<float>(i), 0.5f)[3] < 0.5f) ++gone, ++flickered[i];
        }
        EXPECT_NEAR(gone / 800.0, 0.18, 0.07) << "debris time " << start;
        for (int i = 0; i < 8; ++i) {
            EXPECT_GT(flickered[i], 0) << "piece " << i << " never flickers at " << start;
            EXPECT_LT(flickered[i], 60) << "piece " << i << " hardly shows at " << start;
        }
    }
}

// The flicker in the reach pass is the CPU hash's decision for every piece and 1/15 s slot: 96 pieces over
// 100 slots in the first seconds and 100 just before the debris time wraps at 4096 s.
TEST_F(DebrisCompositeTest, FlickerIsTheCpuHashBitForBit) {
    std::vector<Piece> pieces;
    for (int i = 0; i < debris::kPieces; ++i) pieces.push_back(livingPiece(0.5f, 0.5f, 0, 0, 0.02f, 3.0f));
    testdebris::uploadCurrent(state_, pieces);
    ASSERT_TRUE(tiles_.ensure(64, 64));
    int differ = 0, gone = 0;
    for (const uint32_t first : {0u, 61000u}) {
        for (uint32_t slot = first; slot < first + 100; ++slot) {
            debris::TileInputs t;
            t.ptime = (static_cast<float>(slot) + 0.5f) / 15.0f;
            t.preset = &materialPreset(kDigital);
            {
                kit::RestoringViewport keep;
                kit::FrameBindings bindings(kit::boundDrawFramebuffer());
                tiles_.run(bindings, testpipe::quad(), state_, t);
            }
            const std::vector<Vec4> rows = testpipe::readBack(tiles_.reachRow());
            for (int i = 0; i < debris::kPieces; ++i) {
                const bool shows = testpipe::texelAt(rows, debris::kPieces, i, 7)[0] > 0.5f;
                const bool want = !(debris::pieceRandom(i, slot, debris::stream::kFlicker) < 0.18f);
                differ += shows != want ? 1 : 0;
                gone += shows ? 0 : 1;
            }
        }
    }
    EXPECT_EQ(differ, 0);
    EXPECT_NEAR(gone / 19200.0, 0.18, 0.015);  // and the hash flickers as often as it should
}

// The tile lists change which pieces a pixel visits, never the picture: the tiled composite equals the one
// that visits every piece at every pixel with no reach test, for random pieces of every material (every
// shape), near and far, young and dying, fast and still, straddling tiles, larger than a tile, partly
// outside the picture and low enough for the contact shadow.
TEST_F(DebrisCompositeTest, TiledCompositeEqualsVisitingEveryPiece) {
    debris::DebrisComposite reference;
    ASSERT_TRUE(reference.compile(std::string(), true));
    FloatTexture fx(4, 2, {{0.6f, 0.2f, 0.1f, 1.0f}, {0, 0, 0, 0}, {0.2f, 0.3f, 0.6f, 0.7f}, {0, 0, 0, 0},
                          {0, 0, 0, 0}, {0.5f, 0.5f, 0.2f, 0.9f}, {0, 0, 0, 0}, {0.05f, 0.05f, 0.05f, 0.3f}}, true);
    const float aspect = 16.0f / 9.0f;
    std::mt19937 rng(20);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    for (int preset = 0; preset < debris::kPresetCount; ++preset) {
        const debris::MaterialPreset& m = materialPreset(preset);
        std::vector<Piece> pieces;
        for (int i = 0; i < debris::kPieces; ++i) {
            const bool big = i % 9 == 0;  // larger than a 16-pixel tile
            Piece p = livingPiece(uni(-0.15f, 1.15f), i % 4 == 0 ? uni(-0.05f, 0.2f) : uni(-0.1f, 1.25f),
                                  uni(-3.0f, 3.0f), uni(-3.0f, 3.0f),
                                  big ? uni(0.08f, 0.2f) : uni(m.mSizeMin * 0.4f, m.mSizeMax * 2.0f), m.mG);
            p.life() = i % 7 == 0 ? 0.0f : uni(0.0005f, 1.0f);  // some dead, many in the last half of life
            p.angle() = uni(-6.0f, 6.0f);
            p.tilt() = uni(-6.0f, 6.0f);
            p.s[2][1] = uni(0.0f, 97.0f);
            p.z() = i % 5 == 0 ? uni(-1.1f, -0.05f) : uni(-0.3f, 3.0f);
            if (i % 11 == 0) p.vx() = p.vy() = 0.0f;
            pieces.push_back(p);
        }
        // One straddling the picture's left edge and four tiles, one on the floor.
        pieces[1] = livingPiece(0.0f, 16.0f / 108.0f, 0.0f, 0.0f, 0.05f, m.mG);
        pieces[2] = livingPiece(0.5f, 0.04f, 0.2f, 0.0f, 0.02f, m.mG);
        // Large, young and still, turned and tilted: their outlines reach the edges of their boxes.
        for (int k = 0; k < 3; ++k) {
            Piece& p = pieces[3 + k];
            p = livingPiece(0.25f + 0.25f * static_cast<float>(k), 0.55f, 0.0f, 0.0f, 0.25f, m.mG);
            p.angle() = 0.4f + 1.1f * static_cast<float>(k);
            p.tilt() = 0.9f + 0.35f * static_cast<float>(k);
        }
        for (const float ptime : {1.3f, 2000.7f}) {
            // Over a transparent target with the host's premultiplied blending, so a pixel drawn twice
            // (translucent effect output over itself) or left out differs from the reference.
            blend_ = true;
            const std::vector<Vec4> tiled = draw(fx.id(), pieces, preset, 192, ptime, aspect, nullptr, 108);
            const std::vector<Vec4> every = draw(fx.id(), pieces, preset, 192, ptime, aspect, &reference, 108);
            const std::vector<Vec4> alone = draw(fx.id(), {}, preset, 192, ptime, aspect, nullptr, 108);
            blend_ = false;
            float worst = 0.0f;
            double changed = 0.0;
            for (size_t k = 0; k < tiled.size(); ++k)
                for (size_t c = 0; c < 4; ++c) {
                    worst = std::max(worst, std::fabs(tiled[k][c] - every[k][c]));
                    changed += std::fabs(every[k][c] - alone[k][c]);
                }
            EXPECT_LE(worst, 1.0f / 255.0f) << "preset " << preset << ", debris time " << ptime;
            EXPECT_GT(changed, 100.0) << "the pieces show, preset " << preset;
        }
    }
    reference.release();
}

// The motion blur squeezes a piece along its travel, which pushes the outline of a thin, tilted piece
// flying diagonally sideways: its box must hold that. Large, edge-on, young pieces (no end-of-life blob, so
// the outline itself is what reaches furthest) flying at a blur length of 2 in the four diagonal directions,
// turned every way, as chip, polygon and leaf; the tiled composite against the one visiting every piece.
TEST_F(DebrisCompositeTest, FastThinTiltedPiecesAreNotCut) {
    debris::DebrisComposite reference;
    ASSERT_TRUE(reference.compile(std::string(), true));
    FloatTexture clear(1, 1, {{0, 0, 0, 0}});
    constexpr int kSize = 256;
    constexpr float kPieceSize = 0.15f;
    // Blur length 2: speed x 1/60 s x 0.5 / size.
    const float speed = 2.0f * kPieceSize * 60.0f / 0.5f;
    for (const int preset : {0, 1, 2}) {
        std::vector<Piece> pieces;
        for (int i = 0; i < 24; ++i) {
            const float dx = i % 2 == 0 ? 1.0f : -1.0f, dy = i % 4 < 2 ? 1.0f : -1.0f;
            Piece p = livingPiece(0.1f + 0.16f * static_cast<float>(i % 6), 0.2f + 0.2f * static_cast<float>(i / 6),
                                  speed * dx / std::sqrt(2.0f), speed * dy / std::sqrt(2.0f), kPieceSize, 0.0f);
            p.angle() = 0.4f * static_cast<float>(i);
            p.tilt() = 1.5708f;
            p.s[2][1] = 5.3f * static_cast<float>(i);  // seed: the chip's rim and the polygon's corners
            pieces.push_back(p);
        }
        blend_ = true;
        const std::vector<Vec4> tiled = draw(clear.id(), pieces, preset, kSize);
        const std::vector<Vec4> every = draw(clear.id(), pieces, preset, kSize, 0.0f, 1.0f, &reference);
        blend_ = false;
        float worst = 0.0f;
        int cut = 0;
        for (size_t k = 0; k < tiled.size(); ++k) {
            const float d = std::fabs(tiled[k][3] - every[k][3]);
            worst = std::max(worst, d);
            cut += d > 1.0f / 255.0f ? 1 : 0;
        }
        EXPECT_LE(worst, 1.0f / 255.0f) << "preset " << preset << ": " << cut << " pixels cut";
        EXPECT_GT(alphaSum(every), 2000.0) << "the pieces show, preset " << preset;
    }
    reference.release();
}

// A piece's tiles are those its drawing can reach, not all its reach's circle touches: an edge-on polygon
// is listed only in its own column of tiles, a Digital square not in tiles off its sides; and every tile it
// draws in is listed, also where the motion blur's squeeze carries a thin piece's outline sideways. 128 x
// 128 pixels, 16-pixel tiles; the piece (0.25 picture heights in size) in the middle of tile (4, 4).
TEST_F(DebrisCompositeTest, TilesListAPieceOnlyWhereItsOutlineCanDraw) {
    FloatTexture clear(1, 1, {{0, 0, 0, 0}});
    constexpr int kSolid = 1;
    struct Case {
        const char* what;
        int preset;
        float tilt;
        int tx, ty;
        bool listed;
        float x = 72.0f, vx = 0.0f, vy = 0.0f;  // centre in pixels; uv per second
    };
    // Solid edge-on, still: the outline 0.83 x 0.2 sizes across (5.3 px), its reach 26.6 px. Digital: the
    // grid snap draws the square (0.7 sizes, 22.4 px) round (80, 80), its reach 43 px from (72, 72).
    // Solid edge-on from (70, 72), flying down and to the right at a blur length of 2: the squeeze stretches
    // it back along the travel, and the polygon's lower corner draws up to x = 98.2 px, in tile 6 (its box,
    // that of its corners with the 1 % margin, ends at 98.8 px; the flattened ellipse's box widened by 1 + blur
    // length would end at 86 px). How tight every box is, is the CPU bound test's (DebrisBounds).
    const Case cases[] = {
        {"edge-on, its own tile", kSolid, 1.5708f, 4, 4, true},
        {"edge-on, above", kSolid, 1.5708f, 4, 5, true},
        {"edge-on, left", kSolid, 1.5708f, 3, 4, false},
        {"edge-on, right", kSolid, 1.5708f, 5, 4, false},
        {"facing, left", kSolid, 0.0f, 3, 4, true},
        {"Digital, its own tile", kDigital, 0.0f, 4, 4, true},
        {"Digital, beside the square", kDigital, 0.0f, 2, 6, false},
        {"Digital, below the square", kDigital, 0.0f, 6, 2, false},
        {"Digital, the square's corner", kDigital, 0.0f, 6, 6, true},
        {"edge-on, fast and oblique, where the squeeze carries its corner", kSolid, 1.5708f, 6, 1, true, 70.0f,
         42.43f, -42.43f},
        {"edge-on, fast and oblique, beyond its box", kSolid, 1.5708f, 7, 1, false, 70.0f, 42.43f, -42.43f},
    };
    for (const Case& c : cases) {
        Piece p = livingPiece(c.x / 128.0f, 72.0f / 128.0f, c.vx, c.vy, 0.25f, 4.9f);
        p.tilt() = c.tilt;
        draw(clear.id(), {p}, c.preset, 128);
        const std::vector<Vec4> grid = testpipe::readBack(tiles_.tileGrid());
        const float words = testpipe::texelAt(grid, tiles_.tileGrid().width(), c.tx, c.ty)[0];
        EXPECT_EQ(static_cast<uint32_t>(words) & 1u, c.listed ? 1u : 0u) << c.what;
    }
}

TEST_F(DebrisCompositeTest, OutputIsValidPremultipliedForEveryMaterial) {
    // An effect output with colour above alpha, and 96 pieces crowding the middle, some in front, some
    // fading, some fast; glow from self-lit materials adds up far beyond 1.
    FloatTexture fx(2, 2, {{2.0f, 0.5f, 0.1f, 0.6f}, {0, 0, 0, 0}, {0.3f, 0.3f, 0.3f, 1.0f}, {0.9f, 0.9f, 0.9f, 0.2f}}, true);
    std::vector<Piece> pieces;
    for (int i = 0; i < debris::kPieces; ++i) {
        const float t = static_cast<float>(i) / debris::kPieces;
        Piece p = livingPiece(0.3f + 0.4f * t, 0.1f + 0.5f * std::fmod(t * 7.0f, 1.0f), 3.0f * (t - 0.5f), -2.0f * t, 0.03f, 4.9f);
        p.life() = 0.05f + 0.95f * std::fmod(t * 3.0f, 1.0f);
        p.z() = -1.0f + 3.0f * std::fmod(t * 5.0f, 1.0f);
        p.angle() = 6.0f * t;
        p.tilt() = 4.0f * t;
        p.s[2][1] = 97.0f * t;
        pieces.push_back(p);
    }
    for (int preset = 0; preset < debris::kPresetCount; ++preset) {
        const std::vector<Vec4> got = draw(fx.id(), pieces, preset, 96, 1.3f, 16.0f / 9.0f);
        double coverage = 0.0;
        for (const Vec4& p : got) {
            ASSERT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]) && std::isfinite(p[3]));
            ASSERT_GE(p[3], 0.0f);
            ASSERT_LE(p[3], 1.0f);
            for (size_t c = 0; c < 3; ++c) {
                ASSERT_GE(p[c], 0.0f) << "preset " << preset;
                ASSERT_LE(p[c], p[3]) << "preset " << preset;
            }
            coverage += p[3];
        }
        // The pieces add to what the effect alone covers.
        EXPECT_GT(coverage, alphaSum(draw(fx.id(), {}, preset, 96, 1.3f, 16.0f / 9.0f)) + 1.0) << "preset " << preset;
    }
}

}  // namespace
