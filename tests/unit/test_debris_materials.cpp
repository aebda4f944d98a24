// Debris material selection and the preset table.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pipeline/debris/MaterialPresets.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(DebrisMaterials, SelectionFromTheMaterialOption) {
    struct Case {
        float material, debris;
        int autoMaterial, preset;  // -1: no debris
    };
    const Case cases[] = {
        {0.0f, 0.35f, 9, -1},      // "None"
        {0.49f, 1.0f, 9, -1},      // rounds to "None"
        {1.0f, 0.35f, 9, 9},       // "Auto" on Dadiri is "Digital"
        {1.0f, 0.35f, 3, 3},       // "Auto" is whatever the effect hands over
        {0.5f, 0.35f, 4, 4},       // a half rounds away from zero: "Auto"
        {0.49999997f, 0.35f, 9, -1},  // the float below a half is "None", not carried up by v + 0.5
        {1.4999999f, 0.35f, 9, 9},    // below 1.5: still "Auto"
        {-0.49999997f, 0.35f, 9, -1},
        {2.5f, 0.35f, 9, 1},          // halves away from zero: "Solid"
        {8388609.0f, 0.35f, 9, 9},    // odd integers where floats are 1 apart stay themselves (clamped preset)
        {2.0f, 0.35f, 9, 0},       // "Fragment"
        {1.5f, 0.35f, 9, 0},       // rounds up to "Fragment"
        {3.0f, 0.35f, 9, 1},       // "Solid"
        {7.0f, 0.35f, 9, 5},       // "Gas Fire"
        {11.0f, 0.35f, 0, 9},      // "Digital"
        {12.0f, 0.35f, 9, 9},      // beyond the labels: clamped to the last preset
        {1.0e9f, 0.35f, 9, 9},
        {-0.5f, 0.35f, 2, 2},      // rounds away from zero to -1: non-zero and below 2, the automatic one
        {-7.0f, 0.35f, 6, 6},
        {kNaN, 0.35f, 9, -1},      // not a number: "None"
        {kInf, 0.35f, 9, -1},
        {11.0f, 0.001f, 9, -1},    // Debris at 0.001 is off
        {11.0f, 0.0011f, 9, 9},
        {11.0f, 0.0f, 9, -1},
        {11.0f, kNaN, 9, -1},      // an unreadable amount is off
        {11.0f, -1.0f, 9, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(debris::selectPreset(c.material, c.debris, c.autoMaterial), c.preset)
            << "Material " << c.material << ", Debris " << c.debris << ", auto " << c.autoMaterial;
}

// Exact rounding: the floats nearest every half from -12.5 to 12.5 round as their exact values do.
TEST(DebrisMaterials, MaterialRoundsExactlyNearEveryHalf) {
    for (int k = -13; k <= 12; ++k) {
        float v = static_cast<float>(k) + 0.5f;
        for (int step = 0; step < 4; ++step) v = std::nextafter(v, -100.0f);
        for (int step = 0; step < 9; ++step, v = std::nextafter(v, 100.0f)) {
            const double d = v;  // exact
            const int want = static_cast<int>(d < 0.0 ? -std::floor(-d + 0.5) : std::floor(d + 0.5));
            EXPECT_EQ(debris::materialOption(v), want) << std::hexfloat << v;
        }
    }
}

TEST(DebrisMaterials, TableHoldsTheMaterialsBehaviour) {
    using debris::materialPreset;
    // One row per preset: the fields that set each material apart.
    struct Row {
        int n;
        float mG, mTau, mLife, mSizeMin, mSizeMax, mSpawn, mDrip, mQuant, mRest, mFric, mCollide;
        int mShape;
    };
    const Row rows[] = {
        {0, 0.03f, 0.3f, 1.8f, 0.012f, 0.034f, 1.0f, 0.0f, 0.0f, 0.25f, 0.4f, 1.0f, 0},
        {1, 4.9f, 2.5f, 2.2f, 0.012f, 0.03f, 1.0f, 0.0f, 0.0f, 0.45f, 0.3f, 1.0f, 1},
        {2, 4.9f, 0.09f, 3.0f, 0.016f, 0.032f, 1.0f, 0.0f, 0.0f, 0.1f, 0.6f, 1.0f, 2},
        {3, 4.9f, 1.5f, 1.4f, 0.004f, 0.012f, 2.2f, 1.0f, 0.0f, 0.05f, 0.25f, 1.0f, 3},
        {4, 4.9f, 0.9f, 1.6f, 0.008f, 0.022f, 1.0f, 1.0f, 0.0f, 0.0f, 0.9f, 1.0f, 3},
        {5, -0.9f, 0.45f, 2.0f, 0.02f, 0.045f, 1.2f, 0.0f, 0.0f, 0.0f, 0.05f, 1.0f, 4},
        {6, 0.0f, 0.35f, 1.0f, 0.006f, 0.016f, 1.6f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 5},
        {7, 2.2f, 0.7f, 0.9f, 0.004f, 0.01f, 2.0f, 0.0f, 0.0f, 0.5f, 0.2f, 1.0f, 6},
        {8, 4.9f, 0.22f, 1.6f, 0.003f, 0.007f, 3.0f, 0.0f, 0.0f, 0.2f, 0.5f, 1.0f, 7},
        {9, 3.0f, 0.6f, 1.2f, 0.008f, 0.02f, 1.2f, 0.0f, 1.0f, 0.3f, 0.3f, 1.0f, 8},
    };
    for (const Row& r : rows) {
        const debris::MaterialPreset& p = materialPreset(r.n);
        SCOPED_TRACE(r.n);
        EXPECT_FLOAT_EQ(p.mG, r.mG);
        EXPECT_FLOAT_EQ(p.mTau, r.mTau);
        EXPECT_FLOAT_EQ(p.mLife, r.mLife);
        EXPECT_FLOAT_EQ(p.mSizeMin, r.mSizeMin);
        EXPECT_FLOAT_EQ(p.mSizeMax, r.mSizeMax);
        EXPECT_FLOAT_EQ(p.mSpawn, r.mSpawn);
        EXPECT_FLOAT_EQ(p.mDrip, r.mDrip);
        EXPECT_FLOAT_EQ(p.mQuant, r.mQuant);
        EXPECT_FLOAT_EQ(p.mRest, r.mRest);
        EXPECT_FLOAT_EQ(p.mFric, r.mFric);
        EXPECT_FLOAT_EQ(p.mCollide, r.mCollide);
        EXPECT_EQ(p.mShape, r.mShape);
    }
    // The motion fields of the few materials that use them.
    EXPECT_FLOAT_EQ(materialPreset(2).mFlutA, 0.28f);
    EXPECT_FLOAT_EQ(materialPreset(2).mFlutW, 5.0f);
    EXPECT_FLOAT_EQ(materialPreset(5).mExpand, 2.2f);
    EXPECT_FLOAT_EQ(materialPreset(5).mAdditive, 0.5f);
    EXPECT_FLOAT_EQ(materialPreset(5).mTurb, 0.25f);
    EXPECT_FLOAT_EQ(materialPreset(7).mStretch, 0.35f);
    EXPECT_FLOAT_EQ(materialPreset(7).mTwinkle, 0.3f);
    EXPECT_FLOAT_EQ(materialPreset(3).mSizeBy, -1.0f);
    EXPECT_FLOAT_EQ(materialPreset(0).mInherit, 2.0f);
    EXPECT_FLOAT_EQ(materialPreset(1).mSpin, 6.0f);
    // Out-of-range numbers are clamped.
    EXPECT_EQ(&materialPreset(-3), &materialPreset(0));
    EXPECT_EQ(&materialPreset(40), &materialPreset(9));
}

}  // namespace
