// The reveal on synthetic frame pairs, its change test written by the stabilisation pass as in a frame:
// which changes count, the trail, warm-up, and the pair's and program's life cycle.
#include <gtest/gtest.h>

#include "kit/FrameBindings.h"
#include "pipeline/fields/RevealField.h"
#include "pipeline/fields/Stabilisation.h"
#include "tests/gl/MotionSupport.h"

namespace {

using pipeline::RevealField;
using testgl::FloatTexture;
using testmotion::Vec4;

constexpr int kN = 16;                  // reveal field of the tests: 16 x 16
constexpr float kByte = 1.0f / 255.0f;  // RGBA8 read-back

class RevealPass : public testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PIPELINE_GL();
        bool failed = false;
        ASSERT_TRUE(stab_.compile() && stab_.ensureChangeProgram(failed));
        ASSERT_EQ(stab_.ensurePair({kN, kN}), pipeline::Stabilisation::Pair::Recreated);
        ASSERT_TRUE(pass_.ensureProgram(failed));
        ASSERT_EQ(pass_.ensurePair(stab_.pair()), RevealField::Pair::Created);
    }
    void TearDown() override {
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        pass_.release();
        stab_.release();
    }

    // One reveal from two frames, with the trail as it stands: `prev` stands as the last stabilised frame
    // (8 bits), `cur` is stabilised without smoothing (the stab pass warming up) and compared.
    std::vector<Vec4> reveal(const std::vector<Vec4>& prev, const std::vector<Vec4>& cur, float thr, float decay = 0.92f,
                             float warm = 1.0f) {
        testmotion::upload(stab_.pair().newest(), prev);
        FloatTexture c(kN, kN, cur, true);
        pipeline::WarmUp stabWarmUp;
        pipeline::Stabilisation::Change change;
        change.framebuffer = pass_.changeFramebuffer(stab_.pair().selector());
        change.thr = thr;
        kit::FrameBindings bindings(kit::boundDrawFramebuffer());
        stab_.run(bindings, testpipe::quad(), c.id(), 1.0f, stabWarmUp, &change);
        RevealField::Inputs in;
        in.decay = decay;
        in.warm = warm;
        pass_.run(bindings, testpipe::quad(), in, warmUp_);
        return testpipe::readBack(pass_.pair().newest());
    }

    pipeline::Stabilisation stab_;
    RevealField pass_;
    pipeline::WarmUp warmUp_;
};

// A picture of `base` with a square block of `changed` texels whose lower left corner is at (x0, y0).
std::vector<Vec4> withBlock(Vec4 base, Vec4 changed, int x0, int y0, int size) {
    std::vector<Vec4> px = testpipe::uniformTexels(kN, kN, base);
    for (int y = y0; y < y0 + size; ++y)
        for (int x = x0; x < x0 + size; ++x) px[static_cast<size_t>(y * kN + x)] = changed;
    return px;
}

TEST_F(RevealPass, ChangedBlocks) {
    const Vec4 black{0, 0, 0, 1}, white{1, 1, 1, 1};
    struct Case {
        const char* what;
        Vec4 before, after;
        int size;
        float thr;
        float rawAtCentre;  // centre of the block, (x0 + size / 2)
    };
    const float four = testmotion::smoothstep(2.5f, 5.0f, 4.0f);
    const Case cases[] = {
        {"one texel is noise", black, white, 1, 0.074f, 0.0f},
        {"a 2 x 2 block: four of nine", black, white, 2, 0.074f, four},
        {"a 3 x 3 block", black, white, 3, 0.074f, 1.0f},
        {"a 5 x 5 block", black, white, 5, 0.074f, 1.0f},
        {"a change below the threshold", {0.2f, 0.2f, 0.2f, 1}, {0.27f, 0.27f, 0.27f, 1}, 3, 0.074f, 0.0f},
        // Alpha alone, 26/255 on premultiplied black, counts as 0.8 of it: 0.0816.
        {"alpha 26/255 against 0.081", {0, 0, 0, 51 * kByte}, {0, 0, 0, 77 * kByte}, 3, 0.081f, 1.0f},
        {"alpha 26/255 against 0.082", {0, 0, 0, 51 * kByte}, {0, 0, 0, 77 * kByte}, 3, 0.082f, 0.0f},
    };
    for (const Case& c : cases) {
        const int x0 = 6, y0 = 5;
        const std::vector<Vec4> field =
            reveal(testpipe::uniformTexels(kN, kN, c.before), withBlock(c.before, c.after, x0, y0, c.size), c.thr, 0.0f);
        const Vec4 centre = testpipe::texelAt(field, kN, x0 + c.size / 2, y0 + c.size / 2);
        EXPECT_NEAR(centre[1], c.rawAtCentre, kByte) << c.what;
        EXPECT_NEAR(centre[0], c.rawAtCentre, kByte) << c.what << ": decay 0 leaves the raw reveal";
        EXPECT_EQ(centre[2], 0.0f);
        EXPECT_EQ(centre[3], 1.0f);
        if (c.rawAtCentre == 0.0f) {
            EXPECT_EQ(testmotion::maxOf(field, 1), 0.0f) << c.what << ": nowhere";
        }
        // Outside the block's one-texel border nothing reveals.
        EXPECT_EQ(testpipe::texelAt(field, kN, x0 - 2, y0)[1], 0.0f) << c.what;
        EXPECT_EQ(testpipe::texelAt(field, kN, x0 + c.size + 1, y0)[1], 0.0f) << c.what;
    }
}

TEST_F(RevealPass, TrailBlursDecaysAndNeverFallsBelowTheRawReveal) {
    const std::vector<Vec4> still = testpipe::uniformTexels(kN, kN, {0.5f, 0.5f, 0.5f, 1});
    // Last frame's trail: 1.0 in one texel.
    std::vector<Vec4> trail = testpipe::uniformTexels(kN, kN, {0, 0, 0, 1});
    trail[8 * kN + 8] = {1, 1, 0, 1};
    testmotion::upload(pass_.pair().newest(), trail);
    const float decay = 0.8f;
    std::vector<Vec4> field = reveal(still, still, 0.074f, decay);
    auto h = [&](int x, int y) { return testpipe::texelAt(field, kN, x, y)[0]; };
    EXPECT_NEAR(h(8, 8), 0.5f * decay, kByte);
    for (const auto& [x, y] : {std::pair{6, 8}, {10, 8}, {8, 6}, {8, 10}})
        EXPECT_NEAR(h(x, y), 0.125f * decay, kByte) << x << "," << y;  // taps two texels away
    EXPECT_EQ(h(7, 8), 0.0f);
    EXPECT_EQ(testmotion::maxOf(field, 1), 0.0f) << "a still picture has no raw reveal";

    // A new change where the trail is weaker: raw wins.
    const Vec4 black{0, 0, 0, 1}, white{1, 1, 1, 1};
    field = reveal(testpipe::uniformTexels(kN, kN, black), withBlock(black, white, 5, 5, 7), 0.074f, decay);
    EXPECT_NEAR(h(8, 8), 1.0f, kByte);
}

TEST_F(RevealPass, WarmUpGatesTheRawRevealAndCountsDown) {
    const Vec4 black{0, 0, 0, 1}, white{1, 1, 1, 1};
    const std::vector<Vec4> before = testpipe::uniformTexels(kN, kN, black);
    const std::vector<Vec4> after = withBlock(black, white, 4, 4, 6);
    ASSERT_EQ(warmUp_.count(), 2);
    EXPECT_EQ(testmotion::maxOf(reveal(before, after, 0.074f, 0.92f, 0.0f), 0), 0.0f);
    EXPECT_EQ(warmUp_.count(), 1);
    EXPECT_NEAR(testmotion::maxOf(reveal(before, after, 0.074f, 0.92f, 1.0f), 0), 1.0f, kByte);
    EXPECT_EQ(warmUp_.count(), 0);
}

TEST_F(RevealPass, PairIsMadeWhenMissingOrResizedAndStartsWithoutATrail) {
    EXPECT_EQ(pass_.ensurePair(stab_.pair()), RevealField::Pair::Ready);
    for (int which = 0; which < 2; ++which) {
        const pipeline::RenderTarget& t = pass_.pair().at(0, which);
        EXPECT_EQ(t.format(), GLenum(GL_RGBA8));
        EXPECT_EQ(testmotion::maxOf(testpipe::readBack(t), 0), 0.0f) << "cleared on creation";
    }
    EXPECT_EQ(pass_.change().width(), kN);
    ASSERT_EQ(stab_.ensurePair({20, 12}), pipeline::Stabilisation::Pair::Recreated);
    pass_.releasePair();  // as the frame does whenever the stabilisation pair is made again
    EXPECT_FALSE(pass_.exists());
    EXPECT_FALSE(pass_.change().exists());
    EXPECT_EQ(pass_.ensurePair(stab_.pair()), RevealField::Pair::Created);
    EXPECT_EQ(pass_.pair().newest().width(), 20);
    EXPECT_EQ(pass_.change().height(), 12);
    stab_.release();
    EXPECT_EQ(pass_.ensurePair(stab_.pair()), RevealField::Pair::Failed) << "no stabilisation pair";
    EXPECT_FALSE(pass_.exists());
    EXPECT_FALSE(pass_.pair().at(0, 0).exists()) << "a failed creation leaves nothing";
}

TEST(RevealProgram, CompiledOnceAndNotRetriedAfterAFailure) {
    REQUIRE_PIPELINE_GL();
    RevealField pass;
    bool failed = true;  // a failure recorded earlier: no compile is attempted
    EXPECT_FALSE(pass.ensureProgram(failed));
    EXPECT_FALSE(pass.ready());
    failed = false;
    EXPECT_TRUE(pass.ensureProgram(failed));
    EXPECT_TRUE(pass.ready());
    EXPECT_TRUE(pass.ensureProgram(failed));
    EXPECT_FALSE(failed);
    pass.release();
    EXPECT_FALSE(pass.ready());
}

TEST(RevealThreshold, FromMotionSens) {
    EXPECT_FLOAT_EQ(pipeline::revealThreshold(0.0f), 0.14f);
    EXPECT_NEAR(pipeline::revealThreshold(0.6f), 0.074f, 1e-6f);
    EXPECT_NEAR(pipeline::revealThreshold(1.0f), 0.03f, 1e-6f);
}

}  // namespace
