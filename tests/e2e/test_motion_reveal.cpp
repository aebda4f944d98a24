// The motion reveal through the built plug-in: with "Motion" the effect shows where the picture moves and
// the untouched source where it is still; Motion 0.5 mixes the two evenly where still.
#include <cstdlib>

#include "tests/e2e/MotionRig.h"

namespace {

using namespace motione2e;

constexpr int kFrames = 12;

class MotionReveal : public e2e::GLTest {};

TEST_F(MotionReveal, EffectWhereItMovesSourceOrAnEvenMixWhereStill) {
    const host::Picture effect = render(steadyDadiri({{"Inertia", 0}, {"Motion_Mode", 0}}), kFrames);
    const host::Picture full = render(steadyDadiri({{"Inertia", 0}, {"Motion_Mode", 1}, {"Motion", 1}}), kFrames);
    const host::Picture half = render(steadyDadiri({{"Inertia", 0}, {"Motion_Mode", 1}, {"Motion", 0.5f}}), kFrames);
    const host::Picture source = movingBlock(kFrames - 1);
    ASSERT_EQ(effect.rgba.size(), source.rgba.size());
    ASSERT_EQ(full.rgba.size(), source.rgba.size());
    ASSERT_EQ(half.rgba.size(), source.rgba.size());

    const uint32_t left = blockLeft(kFrames - 1);
    int still = 0, distinct = 0, moving = 0;
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x) {
            const uint8_t* s = source.at(x, y);
            const uint8_t* e = effect.at(x, y);
            const uint8_t* m1 = full.at(x, y);
            const uint8_t* m5 = half.at(x, y);
            // Far from the block's path (it covered x 8 .. 34): nothing moved there.
            if (x >= 56) {
                ++still;
                for (int c = 0; c < 4; ++c) {
                    ASSERT_LE(std::abs(m1[c] - s[c]), 1) << "source where still, at " << x << "," << y << " ch " << c;
                    ASSERT_LE(std::abs(2 * m5[c] - (s[c] + e[c])), 3) << "even mix where still, at " << x << "," << y;
                }
                distinct += std::abs(s[0] - e[0]) + std::abs(s[1] - e[1]) + std::abs(s[2] - e[2]) > 60 ? 1 : 0;
            }
            // Inside the block, away from its edges: every pixel changed in every frame.
            if (x >= left + 3 && x < left + kBlock - 3 && y >= kBlockY + 3 && y < kBlockY + kBlock - 3) {
                ++moving;
                for (int c = 0; c < 4; ++c) {
                    ASSERT_LE(std::abs(m1[c] - e[c]), 1) << "effect where it moves, at " << x << "," << y;
                    ASSERT_LE(std::abs(m5[c] - e[c]), 1) << "effect where it moves, Motion 0.5, at " << x << "," << y;
                }
            }
        }
    EXPECT_GT(still, 2000);
    EXPECT_GT(moving, 90);
    EXPECT_GT(distinct, still / 2) << "the effect must look unlike the source for this test to mean anything";
}

}  // namespace
